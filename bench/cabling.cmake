if(TARGET cabling AND TARGET footprint)
  suite_add_bench(cabling SOURCES CablingBench.cpp LIBS cabling footprint)
endif()
