if(TARGET footprint)
  suite_add_bench(coverage SOURCES CoverageBench.cpp PlotBenchMain.cpp LIBS footprint Qt6::Widgets)
endif()
