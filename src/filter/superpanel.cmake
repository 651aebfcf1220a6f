# The super-filter and filter-template panel of the filter window.
target_sources(velmora_ui PRIVATE SuperFilterPanel.cpp)
