if(TARGET room)
  suite_add_bench(reception_window SOURCES ReceptionWindowBench.cpp QtBenchMain.cpp LIBS room testing Qt6::Widgets)
endif()
