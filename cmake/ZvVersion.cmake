# Stamps the project version into an executable in a form the version reader finds in the file:
# a marker string followed by the four numbers (the Linux counterpart of a version resource).
function(zv_stamp_version target)
  set(ZV_V1 ${PROJECT_VERSION_MAJOR})
  set(ZV_V2 ${PROJECT_VERSION_MINOR})
  set(ZV_V3 ${PROJECT_VERSION_PATCH})
  set(ZV_V4 ${PROJECT_VERSION_TWEAK})
  if(NOT ZV_V4)
    set(ZV_V4 0)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_stamp.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
