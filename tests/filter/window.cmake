# The five-number filter window over a small table, in its modes.
velmora_qtest(filter_window_uitest filter_window_uitest.cpp)
