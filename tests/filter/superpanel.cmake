# The super-filter and filter-template panel of the filter window.
velmora_qtest(super_panel_uitest super_panel_uitest.cpp)
