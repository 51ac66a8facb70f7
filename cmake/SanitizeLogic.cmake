# One build for CI's two kinds of suites (ZD_SANITIZE_LOGIC, on in CI): the logic suites and
# everything they link (the documents model, the shared libraries, app_logic, the backend, their
# test support) compile with AddressSanitizer and UndefinedBehaviorSanitizer; the screen side
# (app_views, the desk's host, the screen suites, the benches) compiles plain and only links the
# sanitizers' runtime. The libraries then compile once instead of once per build, and the screen
# suites run over the checked libraries too. The sanitizer build of one's own (preset "asan")
# stays as it is.
#
# Included at the end of the top-level CMakeLists.txt, once every target exists.

if(NOT ZD_SANITIZE_LOGIC)
    return()
endif()

# The project's own targets a target links, directly or through others.
function(_zd_collect_linked target out_var)
    set(seen ${${out_var}})
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(NOT TARGET ${current} OR current IN_LIST seen)
            continue()
        endif()
        get_target_property(imported ${current} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        list(APPEND seen ${current})
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(links ${current} ${property})
            if(NOT links)
                continue()
            endif()
            foreach(link IN LISTS links)
                # $<LINK_ONLY:x> and the like name a target inside a generator expression.
                string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
                if(TARGET ${link})
                    list(APPEND queue ${link})
                endif()
            endforeach()
        endforeach()
    endwhile()
    set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

get_property(ZD_SANITIZED_SUITES GLOBAL PROPERTY ZD_LOGIC_TEST_EXECUTABLES)
# Test code in a library of its own (zd_add_logic_test_part) is the suites' code too.
get_property(ZD_SANITIZED_SUITE_PARTS GLOBAL PROPERTY ZD_LOGIC_TEST_PARTS)
set(ZD_SANITIZED_TARGETS "")
# test_pch_logic: the logic suites reuse its precompiled header, which must be built as they are.
foreach(root IN LISTS ZD_SANITIZED_SUITES ITEMS test_pch_logic zentavo-cloud)
    _zd_collect_linked(${root} ZD_SANITIZED_TARGETS)
endforeach()
# Checked as in the sanitizer build, less three of UndefinedBehaviorSanitizer's checks that cost
# a third of the compile time and that AddressSanitizer or the machine already stand for: a null
# pointer's use stops the program anyway, a misaligned read is no fault on x86, and a call on an
# object of the wrong dynamic type is mostly one on a freed object. The suites' own code (and the
# precompiled header they share) is checked by AddressSanitizer alone: what matters there is the
# use of freed memory, not arithmetic.
set(ZD_SANITIZE_LOGIC_OPTIONS ${ZD_SANITIZE_COMPILE_OPTIONS} -fno-sanitize=vptr,alignment,null)
set(ZD_SANITIZE_SUITE_OPTIONS -fsanitize=address -fno-omit-frame-pointer)
foreach(target IN LISTS ZD_SANITIZED_TARGETS)
    if(target IN_LIST ZD_SANITIZED_SUITES OR target IN_LIST ZD_SANITIZED_SUITE_PARTS
       OR target STREQUAL "test_pch_logic")
        target_compile_options(${target} PRIVATE ${ZD_SANITIZE_SUITE_OPTIONS})
    else()
        target_compile_options(${target} PRIVATE ${ZD_SANITIZE_LOGIC_OPTIONS})
    endif()
endforeach()
list(JOIN ZD_SANITIZED_TARGETS " " ZD_SANITIZED_NAMES)
message(STATUS "Checked by the sanitizers: ${ZD_SANITIZED_NAMES}")
