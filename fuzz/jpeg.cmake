# The decoder of the transmitter picture; its seeds (fuzz/seeds/jpeg) are the
# picture itself and small JPEGs of each kind made by fuzz/make-jpeg-seeds.sh.
suite_add_fuzzer(jpeg SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/JpegFuzz.cpp LIBS calculator)
