if(TARGET footprint)
  suite_add_bench(coverage SOURCES CoverageBench.cpp QtBenchMain.cpp LIBS footprint Qt6::Widgets)
endif()
