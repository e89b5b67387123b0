# quorvane_add_test(NAME SOURCES file... LIBS lib...)
# One Qt Test executable per test file, run headless by ctest.
function(quorvane_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # A test named ...DisplayTest needs a real X server (window placement, sizes the window
    # system enforces); it gets a private Xvfb. Every other test runs headless.
    if(name MATCHES "DisplayTest$")
        find_program(XVFB_RUN xvfb-run REQUIRED)
        add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1200x24" $<TARGET_FILE:${name}>)
        set(platform xcb)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set(platform offscreen)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};QUORVANE_SIM=$<TARGET_FILE:quorvane-sim>;QUORVANE_CONFIGURATOR=$<TARGET_FILE:quorvane-configurator>;QUORVANECTL=$<TARGET_FILE:quorvanectl>")
endfunction()

# Every <Name>Test.cpp in the calling folder becomes the test <folder>_<Name>Test, except the
# names listed after EXCLUDE.
function(quorvane_add_folder_tests folder)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    foreach(source ${test_sources})
        get_filename_component(test_name ${source} NAME_WE)
        if(test_name IN_LIST ARG_EXCLUDE)
            continue()
        endif()
        quorvane_add_test(${folder}_${test_name} SOURCES ${source} LIBS ${ARG_LIBS})
    endforeach()
endfunction()
