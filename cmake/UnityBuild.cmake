# Unity builds (ZD_UNITY_BUILD, on in CI): each test executable's files compile as one
# translation unit and each library's files one unit per folder, so that the precompiled header is loaded
# and the headers beyond it are read once per batch instead of once per file. Loading the test
# header alone costs about six seconds of CPU, the libraries' about three: in a build of one's
# own, where a change recompiles a whole unit, it stays off.
#
# Within a unit every file sees the file-local names (unnamed namespace, static) of the files
# before it. Names that two files of one target share are renamed; a file listed below compiles
# on its own instead.
#
# Included at the end of the top-level CMakeLists.txt, once every target exists.

if(NOT ZD_UNITY_BUILD)
    return()
endif()

# A class defined in a file that a unity source includes is no longer in "the main file", and g++
# warns of every member whose type lives in an unnamed namespace of that same file.
set(ZD_UNITY_OPTIONS -Wno-subobject-linkage)

# A library compiles one unit per folder: a file meets only the file-local names of its own
# folder, and a file added to one folder cannot break another's unit.
function(zd_unity_by_folder target)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
        get_filename_component(folder "${path}" DIRECTORY)
        file(RELATIVE_PATH group "${PROJECT_SOURCE_DIR}" "${folder}")
        string(MAKE_C_IDENTIFIER "${group}" group)
        set_source_files_properties("${path}" DIRECTORY "${dir}" PROPERTIES UNITY_GROUP "${group}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    target_compile_options(${target} PRIVATE ${ZD_UNITY_OPTIONS})
endfunction()

foreach(target docs_model shared_base booking clients_index shared_reports app_logic app_views desk_host cloud
               test_support_logic test_support)
    zd_unity_by_folder(${target})
endforeach()

get_property(ZD_UNITY_TESTS GLOBAL PROPERTY ZD_TEST_EXECUTABLES)
foreach(target IN LISTS ZD_UNITY_TESTS)
    # 0: all files of the executable in one batch.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    target_compile_options(${target} PRIVATE ${ZD_UNITY_OPTIONS})
endforeach()

# The files that compile on their own, by folder (paths relative to it), each with its reason.
function(zd_unity_skip folder)
    list(TRANSFORM ARGN PREPEND "${PROJECT_SOURCE_DIR}/${folder}/")
    set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Its helpers share their names with tst_desktop_calendar_actions.cpp's (the same values).
zd_unity_skip(tests features/calendar/day/tst_desktop_side_panel.cpp)
# Its backend fixture shares its names with tst_reservation_details_page.cpp's (another salon).
zd_unity_skip(tests features/calendar/details/tst_owner_reservation_flows.cpp)

# The libraries' files whose file-local helpers share names with another file's of their folder:
# src/ and cloud/ keep their names, and the file compiles on its own.
zd_unity_skip(src
    features/calendar/chat/owner_chat_send_pipeline.cpp
    features/calendar/common/owner_segment_edits_repo.cpp
    features/calendar/common/segment_duration_edit.cpp
    features/calendar/hubs/desktop_manual_call_entry.cpp
    features/notifications/desktop_reservation_digest.cpp
    features/settings/employees/employee_payroll_repo.cpp
    features/settings/employees/employees_repo.cpp
    features/settings/services/services_repository.cpp
    features/settings/tables/floorplan_merge.cpp
    features/settings/tables/tables_repository.cpp
    features/settings/tables/zone_schedule_rules.cpp
    features/settings/termins/business_closed_days.cpp
    platform/desktop/desktop_notifier.cpp
    platform/desktop/file_dialogs.cpp
    platform/desktop/geolocation.cpp
    platform/desktop/messaging.cpp
    platform/desktop/share.cpp
    platform/desktop/url_launcher.cpp
    shared/booking/manual_engine_employee.cpp
    shared/booking/manual_reserve_draft.cpp
    shared/booking/reservation_move_planner.cpp
    shared/booking/reservation_payload.cpp)
zd_unity_skip(cloud
    cli/demo_seed.cpp
    functions/client_functions.cpp
    functions/guarded_commit.cpp
    functions/home_functions.cpp
    functions/report_functions.cpp
    functions/reports/report_sections.cpp
    functions/services_update_plan.cpp
    store/documents_service.cpp
    store/listen_channel.cpp)
