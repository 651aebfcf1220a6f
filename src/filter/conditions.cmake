# The value functions of the range conditions (what each condition computes for a row).
target_sources(velmora_core PRIVATE ConditionValues.cpp)
