if(TARGET reception)
  suite_add_bench(reception SOURCES ReceptionBench.cpp QtBenchMain.cpp LIBS reception Qt6::Widgets)
endif()
