suite_add_fuzzer(ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniFileFuzz.cpp LIBS platform)
