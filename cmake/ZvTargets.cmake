# zv_target_include_root(TARGET [FOLDER]): the target's headers, seen from src/ as the code writes
# them ("platform/core/Error.h"). Each target gets a folder of its own that holds only its own
# subfolder of src/ (a link), so a unit sees the headers of the targets it links and no others.
# FOLDER is the subfolder of src/ (default: the current source folder).
function(zv_target_include_root target)
  if(ARGC GREATER 1)
    set(_rel ${ARGV1})
  else()
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(_root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(_parent ${_root}/${_rel} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(NOT EXISTS ${_root}/${_rel})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${_rel} ${_root}/${_rel} SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${_root}>)
  # The dependency check reads which layer the target is.
  set_property(TARGET ${target} PROPERTY ZV_FOLDER ${_rel})
endfunction()
