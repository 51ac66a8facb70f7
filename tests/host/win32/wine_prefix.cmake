cmake_policy(VERSION 3.25)
# A fresh wine prefix for one test run (ACTION=create), and its wine server ended afterwards
# (ACTION=stop). WINEPREFIX comes from the environment.
#   cmake -DWINE=... -DWINESERVER=... -DPROBE=<tst_win32_host.exe> -DACTION=create|stop -P wine_prefix.cmake
if(ACTION STREQUAL "create")
    # A wine server left running on an older prefix of this build goes first.
    execute_process(COMMAND "${WINESERVER}" -k TIMEOUT 30 OUTPUT_QUIET ERROR_QUIET)
    file(REMOVE_RECURSE "$ENV{WINEPREFIX}")
    execute_process(COMMAND "${WINE}" wineboot --init
        RESULT_VARIABLE code OUTPUT_FILE "$ENV{WINEPREFIX}.log" ERROR_FILE "$ENV{WINEPREFIX}.err" TIMEOUT 150)
    if(NOT code EQUAL 0)
        file(READ "$ENV{WINEPREFIX}.err" errors)
        message(FATAL_ERROR "wine could not make its prefix (${code}):\n${errors}")
    endif()
    # Until the first start has finished writing the prefix.
    execute_process(COMMAND "${WINESERVER}" -w RESULT_VARIABLE code TIMEOUT 120)
    if(NOT code EQUAL 0 OR NOT EXISTS "$ENV{WINEPREFIX}/system.reg")
        message(FATAL_ERROR "wine's prefix is incomplete (${code})")
    endif()
    # Without a display every window fails and the programs would only exit with 1.
    execute_process(COMMAND "${WINE}" "${PROBE}" display
        RESULT_VARIABLE code OUTPUT_FILE "$ENV{WINEPREFIX}.probe" ERROR_FILE "$ENV{WINEPREFIX}.probe.err" TIMEOUT 60)
    if(NOT code EQUAL 0)
        file(READ "$ENV{WINEPREFIX}.probe" out)
        file(READ "$ENV{WINEPREFIX}.probe.err" errors)
        message(FATAL_ERROR "wine cannot show windows here (DISPLAY '$ENV{DISPLAY}', ${code}): ${out}${errors}")
    endif()
elseif(ACTION STREQUAL "stop")
    execute_process(COMMAND "${WINESERVER}" -k TIMEOUT 30 OUTPUT_QUIET ERROR_QUIET)
else()
    message(FATAL_ERROR "ACTION must be create or stop")
endif()
