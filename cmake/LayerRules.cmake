include(${CMAKE_CURRENT_LIST_DIR}/IncludeRules.cmake)

function(quorvane_check_layers)
    quorvane_check_includes(${PROJECT_SOURCE_DIR}/src)
    set(core_libraries quorvane_program quorvane_device quorvane_firmware_format quorvane_firmware quorvane_simulator
        quorvane_serial quorvane_store quorvane_settings quorvane_history quorvane_appupdate quorvane_cli quorvanectl)
    # Below the views nothing draws and nothing reaches the network.
    quorvane_forbid_links(TARGETS ${core_libraries}
        FORBIDDEN Qt6::Gui Qt6::Widgets Qt6::Network Qt::Gui Qt::Widgets Qt::Network)
    quorvane_forbid_links(TARGETS quorvane_device
        FORBIDDEN quorvane_firmware_format quorvane_firmware quorvane_simulator quorvane_serial quorvane_store
                  quorvane_settings quorvane_history quorvane_appupdate quorvane_views quorvane_app)
    quorvane_forbid_links(TARGETS quorvane_firmware quorvane_firmware_format
        FORBIDDEN quorvane_simulator quorvane_serial quorvane_store quorvane_settings quorvane_history
                  quorvane_appupdate quorvane_views quorvane_app)
    quorvane_forbid_links(TARGETS quorvane_simulator
        FORBIDDEN quorvane_serial quorvane_store quorvane_settings quorvane_history quorvane_appupdate
                  quorvane_views quorvane_app)
    quorvane_forbid_links(TARGETS quorvane_serial
        FORBIDDEN quorvane_store quorvane_settings quorvane_history quorvane_appupdate quorvane_views quorvane_app
                  quorvane_cli)
    quorvane_forbid_links(TARGETS quorvane_store
        FORBIDDEN quorvane_simulator quorvane_serial quorvane_settings quorvane_history quorvane_appupdate
                  quorvane_views quorvane_app)
    quorvane_forbid_links(TARGETS quorvane_settings quorvane_history
        FORBIDDEN quorvane_serial quorvane_appupdate quorvane_views quorvane_app)
    # The self-update knows nothing of the window: the program hands it the restart step.
    quorvane_forbid_links(TARGETS quorvane_appupdate quorvane_self_update
        FORBIDDEN quorvane_firmware quorvane_serial quorvane_store quorvane_settings quorvane_history quorvane_views
                  quorvane_app)
    quorvane_forbid_links(TARGETS quorvane_views FORBIDDEN quorvane_serial quorvane_simulator quorvane_app)
    quorvane_forbid_links(TARGETS quorvane_cli quorvanectl FORBIDDEN quorvane_views quorvane_app quorvane_appupdate)
    # The interface reaches the network only through the update's helper.
    quorvane_forbid_links(TARGETS quorvane_views FORBIDDEN Qt6::Network Qt::Network)
    # The program never loads the network or TLS itself: the self-update's transfers run in its helper.
    quorvane_forbid_links(TARGETS quorvane_app quorvane-configurator quorvane_self_update quorvane_fetch_protocol
        FORBIDDEN Qt6::Network Qt::Network)
endfunction()

# The device, firmware and store layers stay free of widgets and of the network: only the views
# draw and only the self-update's helper reaches the network. Checked over every library each layer pulls in.
function(quorvane_collect_links target out_var)
    set(seen ${${out_var}})
    get_target_property(direct ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(library IN LISTS direct interface)
        if(NOT library OR library IN_LIST seen OR library MATCHES "^\\$<")
            continue()
        endif()
        list(APPEND seen ${library})
        if(TARGET ${library})
            get_target_property(aliased ${library} ALIASED_TARGET)
            if(aliased)
                list(APPEND seen ${aliased})
            endif()
            quorvane_collect_links(${library} seen)
        endif()
    endforeach()
    set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

function(quorvane_forbid_links)
    cmake_parse_arguments(ARG "" "" "TARGETS;FORBIDDEN" ${ARGN})
    foreach(target IN LISTS ARG_TARGETS)
        if(NOT TARGET ${target})
            continue()
        endif()
        set(links "")
        quorvane_collect_links(${target} links)
        foreach(forbidden IN LISTS ARG_FORBIDDEN)
            if(forbidden IN_LIST links)
                message(FATAL_ERROR "${target} must not link ${forbidden}")
            endif()
        endforeach()
    endforeach()
endfunction()
