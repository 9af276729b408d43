if(TARGET room)
  suite_add_bench(venuelayer SOURCES VenueLayerBench.cpp QtBenchMain.cpp LIBS room Qt6::Widgets)
endif()
