cmake_policy(VERSION 3.25)
# One start of the Win32 host (zentavo-desk.exe) under wine with the stand-in engine, and what
# it must have done. Run by ctest:
#   cmake -DWINE=... -DPROGRAM=... -DSTAND_IN=... -DWORK=... -DCASE=<case> -P run_desk_case.cmake
#   (ENGINE_HEADER: src/host/win32/host_engine.h)
# Cases: runs, fails_without_engine, fails_without_view, no_data_folder, planted_data_folder.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(report "${WORK}/report.json")
# The stand-in writes where wine's drive Z: (the Unix root) puts the file.
string(REPLACE "/" "\\" report_for_windows "Z:${report}")
set(ENV{ZD_STANDIN_REPORT} "${report_for_windows}")
set(program "${PROGRAM}")
set(working_folder "${WORK}")
set(expected_exit 1)
set(expect_report TRUE)

if(CASE STREQUAL "runs")
    set(expected_exit 0)
    set(ENV{ZD_STANDIN_PROBE} 1)
    set(ENV{ZD_STANDIN_FONT_CHANGE} 1)
    set(ENV{ZD_STANDIN_CLOSE} 1)
elseif(CASE STREQUAL "fails_without_engine")
    set(ENV{ZD_STANDIN_FAIL} engine)
    set(ENV{ZD_STANDIN_CLOSE} 1)
elseif(CASE STREQUAL "fails_without_view")
    set(ENV{ZD_STANDIN_FAIL} view)
    set(ENV{ZD_STANDIN_CLOSE} 1)
elseif(CASE STREQUAL "no_data_folder" OR CASE STREQUAL "planted_data_folder")
    # The program alone in a folder without "data".
    file(COPY "${PROGRAM}" DESTINATION "${WORK}/alone")
    get_filename_component(name "${PROGRAM}" NAME)
    set(program "${WORK}/alone/${name}")
    set(expect_report FALSE)
    set(ENV{ZD_STANDIN_CLOSE} 1)
    if(CASE STREQUAL "planted_data_folder")
        # Someone put an engine in the folder the program is started from: it must not load.
        file(COPY "${STAND_IN}" DESTINATION "${WORK}/started_from/data")
        set(working_folder "${WORK}/started_from")
    endif()
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()

execute_process(
    COMMAND "${WINE}" "${program}" a "b c"
    WORKING_DIRECTORY "${working_folder}"
    RESULT_VARIABLE exit_code
    OUTPUT_FILE "${WORK}/stdout.txt" ERROR_FILE "${WORK}/stderr.txt"
    TIMEOUT 90)
file(READ "${WORK}/stderr.txt" errors)

set(problems "")
# Notes a problem when `actual` is not `expected` (texts; lists compared as written).
function(expect_equal actual expected what)
    if(NOT actual STREQUAL expected)
        list(APPEND problems "${what}: got '${actual}', expected '${expected}'")
        set(problems "${problems}" PARENT_SCOPE)
    endif()
endfunction()

if(NOT exit_code STREQUAL "${expected_exit}")
    message(FATAL_ERROR "${CASE}: exit code '${exit_code}', expected ${expected_exit}\n${errors}")
endif()

if(NOT expect_report)
    if(EXISTS "${report}")
        file(READ "${report}" json)
        message(FATAL_ERROR "${CASE}: an engine was loaded:\n${json}")
    endif()
    # Wine itself ran the program (the setup test proved the display): nothing of it on stderr.
    if(errors MATCHES "wine: ")
        message(FATAL_ERROR "${CASE}: wine did not run the program:\n${errors}")
    endif()
    message(STATUS "${CASE}: exit ${exit_code}, no engine loaded")
    return()
endif()

if(NOT EXISTS "${report}")
    message(FATAL_ERROR "${CASE}: the engine wrote no report\n${errors}")
endif()
file(READ "${report}" json)

# A JSON list as a CMake list.
function(json_list out key)
    string(JSON length LENGTH "${json}" ${key})
    set(items "")
    if(length GREATER 0)
        math(EXPR last "${length} - 1")
        foreach(i RANGE ${last})
            string(JSON item GET "${json}" ${key} ${i})
            list(APPEND items "${item}")
        endforeach()
    endif()
    set(${out} "${items}" PARENT_SCOPE)
endfunction()

string(JSON destroyed GET "${json}" destroyed)
string(JSON shows GET "${json}" topLevelShows)
json_list(registrations registrations)
expect_equal("${destroyed}" ON "view controller destroyed")

if(CASE STREQUAL "runs")
    json_list(arguments arguments)
    expect_equal("${arguments}" "a;b c" "arguments")
    string(JSON data_folder GET "${json}" dataFolder)
    get_filename_component(bin "${PROGRAM}" DIRECTORY)
    string(REPLACE "/" "\\" bin_for_windows "Z:${bin}")
    expect_equal("${data_folder}" "${bin_for_windows}\\data" "data folder")

    # The registration names, in order, as the host's engine interface lists them.
    file(READ "${ENGINE_HEADER}" header)
    string(REGEX MATCH "kPluginRegistrationNames\\[\\] = {[^}]*}" table "${header}")
    string(REGEX MATCHALL "\"[^\"]+\"" names "${table}")
    string(REPLACE "\"" "" names "${names}")
    list(LENGTH names count)
    expect_equal("${count}" 8 "plug-ins in host_engine.h")
    json_list(registrars registrars)
    expect_equal("${registrars}" "${names}" "registrars asked for")
    expect_equal("${registrations}" "${names}" "plug-ins registered")

    string(JSON before GET "${json}" showsBeforeFirstFrame)
    string(JSON visible_at GET "${json}" visibleAtFirstFrame)
    string(JSON visible_after GET "${json}" visibleAfterFirstFrame)
    string(JSON maximised GET "${json}" maximisedAfterFirstFrame)
    string(JSON fills GET "${json}" viewFillsClientArea)
    expect_equal("${before}" 0 "shows before the first frame")
    expect_equal("${visible_at}" OFF "visible at the first frame")
    expect_equal("${visible_after}" ON "visible after the first frame")
    expect_equal("${maximised}" ON "maximised after the first frame")
    expect_equal("${shows}" 1 "times shown")
    expect_equal("${fills}" ON "view fills the client area")

    string(JSON probe GET "${json}" probeAnsweredByEngine)
    expect_equal("${probe}" ON "probe answered by the engine first")
    string(JSON fonts GET "${json}" fontReloads)
    expect_equal("${fonts}" 1 "font reloads")
    # The manifest's PerMonitorV2 took effect (wine reports it as per-monitor awareness).
    string(JSON awareness GET "${json}" dpiAwareness)
    if(NOT awareness MATCHES "^(PerMonitorV2|per-monitor)$")
        list(APPEND problems "DPI awareness: ${awareness}")
    endif()
else()
    expect_equal("${registrations}" "" "plug-ins registered without an engine or view")
    expect_equal("${shows}" 0 "times shown without an engine or view")
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${CASE}:\n  ${text}\nreport:\n${json}\n${errors}")
endif()
message(STATUS "${CASE}: exit ${exit_code}\n${json}")
