if(TARGET room)
  suite_add_bench(venue SOURCES VenueBench.cpp QtBenchMain.cpp LIBS room reception Qt6::Widgets)
endif()
