# Parameter search, list export and printing of the filter window.
target_sources(velmora_core PRIVATE ParamSearch.cpp Export.cpp PrintList.cpp)
target_sources(velmora_ui PRIVATE FrmPrint.cpp)
