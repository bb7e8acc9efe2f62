# Shared set-up of the stand-alone benchmark drivers (not part of the suite): the project below
# them, without its tests, and one call per driver. A bench folder's CMakeLists.txt names its
# project, includes this file and calls zv_bench_driver().
set(ZV_BUILD_TESTS OFF CACHE BOOL "" FORCE)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/.. zv EXCLUDE_FROM_ALL)
set(CMAKE_CXX_STANDARD 20)

# zv_bench_driver(TARGET SOURCES file... QT component... LIBS target...)
function(zv_bench_driver target)
  cmake_parse_arguments(ARG "" "" "SOURCES;QT;LIBS" ${ARGN})
  find_package(Qt6 6.4 REQUIRED COMPONENTS ${ARG_QT})
  list(TRANSFORM ARG_QT PREPEND Qt6:: OUTPUT_VARIABLE qt)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${qt})
endfunction()
