# The super filters, the combination template and the filter templates.
velmora_gtest(super_filters_test super_filters_test.cpp)
