# The decoder of the transmitter picture; seed it with assets/transmitter.jpg.
suite_add_fuzzer(jpeg SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/JpegFuzz.cpp LIBS calculator)
