# The Scan & Decode window under a flood of wireless telegrams: telegrams per second handed over,
# grid refreshes and the longest GUI-thread stall. A measuring program, not a Google Benchmark:
# it runs the window's own event loop (offscreen when no display is set).
if(CARDENOR_BUILD_UI)
  add_executable(bench_scanui_responsiveness scanui_responsiveness.cpp)
  target_link_libraries(bench_scanui_responsiveness PRIVATE cardenor_ui)
endif()
