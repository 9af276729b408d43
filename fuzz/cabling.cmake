suite_add_fuzzer(cabling SOURCES ${CMAKE_CURRENT_LIST_DIR}/CablingPlanFuzz.cpp LIBS room)
