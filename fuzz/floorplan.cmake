# The DXF reader (the filter in front of dxflib, dxflib, block expansion and
# drawing) and the project file's "FloorPlan" keys, from the same input.
if(TARGET floorplan)
  suite_add_fuzzer(floorplan SOURCES ${CMAKE_CURRENT_LIST_DIR}/FloorPlanFuzz.cpp LIBS floorplan)
endif()
