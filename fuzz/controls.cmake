# Readers of the control library's binary records.
if(TARGET controls)
  suite_add_fuzzer(controls_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlsStreamFuzz.cpp LIBS controls)
  suite_add_fuzzer(button_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/ButtonRecordFuzz.cpp LIBS controls)
endif()
