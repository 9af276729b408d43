if(TARGET room)
  suite_add_bench(delays SOURCES DelaysBench.cpp QtBenchMain.cpp LIBS room Qt6::Widgets)
endif()
