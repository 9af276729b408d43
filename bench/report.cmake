if(TARGET room)
  suite_add_bench(report SOURCES ReportBench.cpp QtBenchMain.cpp LIBS room Qt6::Widgets)
endif()
