if(TARGET reception)
  suite_add_bench(placement SOURCES PlacementBench.cpp LIBS reception)
endif()
