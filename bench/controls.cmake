# Loading and painting a button record with a very large picture.
if(TARGET controls)
  suite_add_bench(button_record SOURCES ButtonRecordBench.cpp QtBenchMain.cpp LIBS controls)
endif()
