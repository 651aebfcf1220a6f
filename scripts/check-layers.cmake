# Fails when a file of src/ includes a header of a layer above its own, or a test of tests/<layer>/
# one above the layer it tests. Layers from the bottom: domain, store, engine, app, ui.
# Run: cmake -DSOURCE_DIR=<repo> -P scripts/check-layers.cmake
set(_layers domain store engine app ui)
set(_errors "")

# Adds to _errors every quoted include of the files after `allowed` whose header matches `refused`
# and not `allowed`.
function(_check_includes refused allowed)
  set(_found "")
  foreach(_file ${ARGN})
    file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
    foreach(_line ${_includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" _header "${_line}")
      if(_header MATCHES "${refused}" AND NOT _header MATCHES "${allowed}")
        file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_file}")
        string(APPEND _found "  ${_rel}: ${_line}\n")
      endif()
    endforeach()
  endforeach()
  set(_errors "${_errors}${_found}" PARENT_SCOPE)
endfunction()

foreach(_layer ${_layers})
  list(FIND _layers ${_layer} _rank)
  math(EXPR _next "${_rank} + 1")
  list(LENGTH _layers _count)
  if(_next EQUAL _count)
    continue()
  endif()
  list(SUBLIST _layers ${_next} -1 _above)
  list(JOIN _above "|" _alternatives)
  file(GLOB_RECURSE _files "${SOURCE_DIR}/src/${_layer}/*.h" "${SOURCE_DIR}/src/${_layer}/*.cpp"
       "${SOURCE_DIR}/tests/${_layer}/*.h" "${SOURCE_DIR}/tests/${_layer}/*.cpp")
  _check_includes("^(${_alternatives})/" "^$" ${_files})
endforeach()
if(_errors)
  message(FATAL_ERROR "Includes that run up the layers (domain < store < engine < app < ui):\n${_errors}")
endif()

# Inside app: the profile repair stands below everything that can find a damaged file (it includes
# of app only the prompter and the templates), and the windows' controllers, the workspace and the
# exports reach neither the profile opening nor, through it, the history import.
file(GLOB_RECURSE _files "${SOURCE_DIR}/src/app/repair/*.h" "${SOURCE_DIR}/src/app/repair/*.cpp")
_check_includes("^app/" "^app/(repair/|Prompter\\.h$|ProfileTemplates\\.h$)" ${_files})
foreach(_folder filter prize selection analysis workspace sixnum export)
  file(GLOB_RECURSE _files "${SOURCE_DIR}/src/app/${_folder}/*.h" "${SOURCE_DIR}/src/app/${_folder}/*.cpp")
  _check_includes("^app/(shell|history)/" "^$" ${_files})
endforeach()
if(_errors)
  message(FATAL_ERROR "Includes that run up inside app (the repair below the controllers, the controllers below "
                      "the profile opening and the history):\n${_errors}")
endif()
