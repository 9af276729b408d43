suite_add_bench(ini SOURCES IniFileBench.cpp LIBS platform)
suite_add_bench(ini_open SOURCES IniOpenBench.cpp LIBS platform)
