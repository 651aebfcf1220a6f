# The windows' benchmarks: a program of their own, since a window needs a QApplication.
file(GLOB VELMORA_WINDOW_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/window/*_bench.cpp")
list(APPEND VELMORA_WINDOW_BENCH_SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/window/window_bench_main.cpp")
add_executable(velmora_window_bench ${VELMORA_WINDOW_BENCH_SOURCES})
target_include_directories(velmora_window_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora_window_bench PRIVATE velmora_ui velmora_testsupport benchmark::benchmark)
