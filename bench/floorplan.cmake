# Floor plans under the room plot: a repaint with a plan against one without,
# opening a large scan and its first paint, a large DXF read and first paint.
if(TARGET floorplan)
  set(floorplan_bench_libs floorplan Qt6::Widgets)
  if(TARGET footprint)
    # The repaint is measured with the room plot drawn over the plan.
    list(APPEND floorplan_bench_libs footprint)
  endif()
  suite_add_bench(floorplan SOURCES FloorPlanBench.cpp QtBenchMain.cpp LIBS ${floorplan_bench_libs})
  if(TARGET footprint)
    target_compile_definitions(bench_floorplan PRIVATE WITH_ROOM_PLOT)
  endif()
endif()
