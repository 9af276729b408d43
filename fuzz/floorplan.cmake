# The DXF reader (the filter in front of dxflib, dxflib, block expansion and
# drawing) and the project file's "FloorPlan" keys, from the same input.
if(TARGET floorplan)
  suite_add_fuzzer(floorplan SOURCES ${CMAKE_CURRENT_LIST_DIR}/FloorPlanFuzz.cpp LIBS floorplan)
  # The SVG sanitiser in front of QtSvg, and QtSvg on what it lets through.
  suite_add_fuzzer(safesvg SOURCES ${CMAKE_CURRENT_LIST_DIR}/SafeSvgFuzz.cpp LIBS floorplan)
endif()
