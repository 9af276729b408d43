suite_add_bench(ini SOURCES IniFileBench.cpp LIBS platform)
