# The venue's readers: the project's "Venue" section, seats from CSV, and
# areas, obstacles and seats from a DXF drawing.
if(TARGET room)
  suite_add_fuzzer(venue SOURCES ${CMAKE_CURRENT_LIST_DIR}/VenueFuzz.cpp LIBS room reception floorplan)
endif()
