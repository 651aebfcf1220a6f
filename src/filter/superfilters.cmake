# The super filters, the combination template and the filter-template replay and browsing.
target_sources(velmora_core PRIVATE SuperFilters.cpp TemplateReplay.cpp)
