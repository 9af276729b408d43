suite_add_bench(language SOURCES LanguageFileBench.cpp LIBS calculator)
