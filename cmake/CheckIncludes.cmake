# cmake -DSOURCE_ROOT=<folder> -P CheckIncludes.cmake: the include rules over one source tree,
# for the tests of the rules themselves.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/IncludeRules.cmake)
if(NOT SOURCE_ROOT)
    message(FATAL_ERROR "usage: cmake -DSOURCE_ROOT=<folder> -P CheckIncludes.cmake")
endif()
quorvane_check_includes(${SOURCE_ROOT})
message(STATUS "Includes follow the layers")
