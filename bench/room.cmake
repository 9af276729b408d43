if(TARGET room)
  suite_add_bench(room SOURCES RoomBench.cpp QtBenchMain.cpp LIBS room Qt6::Widgets)
endif()
