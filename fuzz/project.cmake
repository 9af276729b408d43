suite_add_fuzzer(project SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProjectFileFuzz.cpp LIBS room)
