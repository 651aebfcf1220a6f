# The filter window's opening: a program of its own, since a window needs a QApplication.
add_executable(velmora_window_bench window/filter_window_bench.cpp)
target_include_directories(velmora_window_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora_window_bench PRIVATE velmora_ui velmora_testsupport benchmark::benchmark)
