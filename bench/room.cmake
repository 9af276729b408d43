if(TARGET room)
  suite_add_bench(room SOURCES RoomBench.cpp PlotBenchMain.cpp LIBS room Qt6::Widgets)
endif()
