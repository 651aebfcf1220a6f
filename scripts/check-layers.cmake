# Fails when a file of src/ includes a header of a layer above its own, or a test of tests/<layer>/
# one above the layer it tests. Layers from the bottom: domain, store, engine, app, ui.
# Run: cmake -DSOURCE_DIR=<repo> -P scripts/check-layers.cmake
set(_layers domain store engine app ui)
set(_errors "")
foreach(_layer ${_layers})
  list(FIND _layers ${_layer} _rank)
  file(GLOB_RECURSE _files "${SOURCE_DIR}/src/${_layer}/*.h" "${SOURCE_DIR}/src/${_layer}/*.cpp"
       "${SOURCE_DIR}/tests/${_layer}/*.h" "${SOURCE_DIR}/tests/${_layer}/*.cpp")
  foreach(_file ${_files})
    file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
    foreach(_line ${_includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"/]+)/.*$" "\\1" _target "${_line}")
      list(FIND _layers "${_target}" _target_rank)
      if(_target_rank GREATER _rank)
        file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_file}")
        string(APPEND _errors "  ${_rel}: ${_line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_errors)
  message(FATAL_ERROR "Includes that run up the layers (domain < store < engine < app < ui):\n${_errors}")
endif()
