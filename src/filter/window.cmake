# The five-number filter window: one window class for every mode, its condition register and buttons.
target_sources(velmora_ui PRIVATE FilterWindow.cpp ConditionRegister.cpp FilterButtons.cpp)
