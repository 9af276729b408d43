if(TARGET footprint)
  suite_add_bench(coverage SOURCES CoverageBench.cpp LIBS footprint Qt6::Gui)
endif()
