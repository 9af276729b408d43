# The calculator's settings and language files: Config.ini and a language file from the same input.
suite_add_fuzzer(language SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LanguageFuzz.cpp LIBS calculator)
