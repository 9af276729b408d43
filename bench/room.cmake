if(TARGET room)
  suite_add_bench(room SOURCES RoomBench.cpp QtBenchMain.cpp LIBS room testing Qt6::Widgets)
endif()
