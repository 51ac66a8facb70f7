# Build helpers shared by every folder.
#
# The application library is put together from two internal libraries:
#   app_logic  models, documents, repositories, controllers, engines (Qt Core, Network; no Widgets)
#   app_views  everything that includes a Widgets header
# Each source folder lists its own files in a "sources.cmake" beside them, with
#   zd_logic_sources(a.cpp b.cpp)   and   zd_view_sources(c_page.cpp)
# Paths are relative to that sources.cmake. A header with the same base name is added
# automatically so that moc and the Widgets check see it.

set_property(GLOBAL PROPERTY ZD_LOGIC_SOURCES "")
set_property(GLOBAL PROPERTY ZD_VIEW_SOURCES "")

function(_zd_collect kind)
    set(files "")
    foreach(src IN LISTS ARGN)
        if(IS_ABSOLUTE "${src}")
            set(path "${src}")
        else()
            set(path "${CMAKE_CURRENT_LIST_DIR}/${src}")
        endif()
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "Listed source does not exist: ${path}")
        endif()
        list(APPEND files "${path}")
        get_filename_component(ext "${path}" EXT)
        if(ext STREQUAL ".cpp")
            string(REGEX REPLACE "\\.cpp$" ".h" header "${path}")
            if(EXISTS "${header}")
                list(APPEND files "${header}")
            endif()
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY ${kind} ${files})
endfunction()

macro(zd_logic_sources)
    _zd_collect(ZD_LOGIC_SOURCES ${ARGN})
endmacro()

macro(zd_view_sources)
    _zd_collect(ZD_VIEW_SOURCES ${ARGN})
endmacro()

# Include every sources.cmake below the given folders, in a stable order.
function(zd_include_source_lists)
    set(lists "")
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${root}/sources.cmake")
        list(APPEND lists ${found})
    endforeach()
    list(SORT lists)
    foreach(lst IN LISTS lists)
        include("${lst}")
    endforeach()
endfunction()

# Text is QString: an implicit conversion from a byte string guesses its encoding. The targets
# given build without it (QT_NO_CAST_FROM_ASCII), so each literal says what it is: QStringLiteral
# for a value, QLatin1String for a comparison, QString::fromUtf8 for a text beyond ASCII.
function(zd_no_cast_from_ascii)
    foreach(target IN LISTS ARGN)
        target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
    endforeach()
endfunction()

# Headers that the Qt-heavy targets precompile.
set(ZD_PCH_CORE
    <QtCore/QObject> <QtCore/QString> <QtCore/QVariant> <QtCore/QVariantMap> <QtCore/QList>
    <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QJsonDocument> <QtCore/QJsonObject>
    <QtCore/QJsonArray> <QtCore/QPointer> <QtCore/QTimer> <QtCore/QDebug> <optional> <memory>
    <functional> <vector>
    # The common containers' members, compiled once in docs_model (see the header).
    "${PROJECT_SOURCE_DIR}/src/platform/docs/model/container_instantiations.h")
set(ZD_PCH_WIDGETS ${ZD_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QPushButton>
    <QtWidgets/QBoxLayout> <QtGui/QPainter>)

# One Qt Test executable per area, declared in the area's tests.cmake:
#
#   zd_add_logic_test(tst_name a.cpp b.cpp [LABELS l1 l2] [TIMEOUT s] [TZ zone])
#   zd_add_test(tst_name a.cpp b.cpp [LABELS l1 l2] [TIMEOUT s] [TZ zone])
#
#   zd_add_logic_test  for areas without screens: links test_support_logic (app_logic, cloud, the
#                      backend fixture) and a QCoreApplication main, and NOT Qt Widgets. The
#                      linker is the check: a logic file that needs a view or a widget makes the
#                      executable fail to link. Prefer it whenever no file of the area shows a
#                      widget.
#   zd_add_test        for areas with screens (or files that mix both): links test_support (the
#                      whole application, DeskApp, widget helpers) and a QApplication main.
#
# Paths are relative to the tests.cmake. Each file registers its classes with ZD_REGISTER_TEST
# (tests/support/test_main.h); the executable runs them all. Under ctest, screens run offscreen
# and pictures go to <build>/test-output (ZD_TEST_OUTPUT).
#   TIMEOUT  seconds before ctest gives up (300 unless given)
#   TZ       the time zone the executable runs in (the TZ variable of its ctest entry), for
#            areas whose days and times depend on it; by hand: TZ=Europe/Sarajevo ./tst_name
function(_zd_add_test_executable name kind)
    cmake_parse_arguments(ARG "" "TIMEOUT;TZ" "LABELS" ${ARGN})
    set(sources "")
    foreach(src IN LISTS ARG_UNPARSED_ARGUMENTS)
        if(NOT IS_ABSOLUTE "${src}")
            set(src "${CMAKE_CURRENT_LIST_DIR}/${src}")
        endif()
        list(APPEND sources "${src}")
    endforeach()
    add_executable(${name} ${sources})
    set_property(GLOBAL APPEND PROPERTY ZD_TEST_EXECUTABLES ${name})
    if(kind STREQUAL "logic")
        # Every logic executable runs in the sanitizer build too (tests/CMakeLists.txt).
        set_property(GLOBAL APPEND PROPERTY ZD_LOGIC_TEST_EXECUTABLES ${name})
        # The backend's own suites (tests/cloud) also run under ThreadSanitizer.
        file(RELATIVE_PATH area "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_LIST_DIR}")
        if(area MATCHES "^cloud(/|$)")
            set_property(GLOBAL APPEND PROPERTY ZD_BACKEND_TEST_EXECUTABLES ${name})
        endif()
        target_link_libraries(${name} PRIVATE test_support_logic test_main_logic)
        target_precompile_headers(${name} REUSE_FROM test_pch_logic)
    else()
        target_link_libraries(${name} PRIVATE test_support test_main_widgets)
        target_precompile_headers(${name} REUSE_FROM test_pch)
    endif()
    zd_moc_compilation_without_pch(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen" "QT_FATAL_WARNINGS=0"
        "ZD_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output" ${ZD_TEST_SANITIZER_ENVIRONMENT})
    if(ARG_TZ)
        list(APPEND environment "TZ=${ARG_TZ}")
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "${environment}")
endfunction()

# Runs a test executable a second time with its backend's store in PostgreSQL (a throw-away
# cluster the tests start themselves; see tests/support/test_postgres.h), as "<name>_postgresql".
function(zd_also_on_postgresql name)
    get_test_property(${name} ENVIRONMENT environment)
    get_test_property(${name} TIMEOUT timeout)
    # Every commit is a round trip to a database with fsync on: twice the time before the run
    # counts as hung, so a loaded machine does not fail a suite that is only slow.
    math(EXPR timeout "${timeout} * 2")
    add_test(NAME ${name}_postgresql COMMAND ${name})
    set_tests_properties(${name}_postgresql PROPERTIES
        TIMEOUT ${timeout} LABELS postgresql
        ENVIRONMENT "${environment};ZD_TEST_STORE=postgresql")
endfunction()

function(zd_add_test name)
    _zd_add_test_executable(${name} widgets ${ARGN})
endfunction()

function(zd_add_logic_test name)
    _zd_add_test_executable(${name} logic ${ARGN})
endfunction()

# Test code that a logic suite and a benchmark both run (a randomised run of several desks):
# zd_add_logic_test_part(name a.cpp), linked by each with target_link_libraries or LIBS. It
# compiles once, as the logic suites' own code does (their precompiled header, and in CI their
# sanitizer options: cmake/SanitizeLogic.cmake).
function(zd_add_logic_test_part name)
    set(sources "")
    foreach(src IN LISTS ARGN)
        list(APPEND sources "${CMAKE_CURRENT_LIST_DIR}/${src}")
    endforeach()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC test_support_logic)
    target_precompile_headers(${name} REUSE_FROM test_pch_logic)
    set_property(GLOBAL APPEND PROPERTY ZD_LOGIC_TEST_PARTS ${name})
    zd_moc_file_alone(${name})
endfunction()

# A benchmark program: zd_add_bench(bench_name a.cpp [LIBS ...]), with the logic test support
# (TestCloud, await) and its own main.
# CI runs each once with "--smoke" so that it keeps working; the figures come from a full run.
# Each area's CMakeLists.txt is included by bench/CMakeLists.txt (one folder for all, so that they
# share one precompiled header); the program still lands in its area's folder of the build.
function(zd_add_bench name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    set(sources "")
    foreach(src IN LISTS ARG_UNPARSED_ARGUMENTS)
        list(APPEND sources "${CMAKE_CURRENT_LIST_DIR}/${src}")
    endforeach()
    get_filename_component(area "${CMAKE_CURRENT_LIST_DIR}" NAME)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${area}")
    add_executable(${name} ${sources})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${out}")
    target_link_libraries(${name} PRIVATE test_support_logic ${ARG_LIBS})
    # Reading Qt's and the test support's headers was most of a benchmark's compile.
    target_precompile_headers(${name} REUSE_FROM bench_pch)
    zd_moc_compilation_without_pch(${name})
    add_test(NAME ${name}_smoke COMMAND ${name} --smoke WORKING_DIRECTORY "${out}")
    set_tests_properties(${name}_smoke PROPERTIES
        TIMEOUT 300 LABELS bench
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ZD_TEST_SANITIZER_ENVIRONMENT}")
endfunction()

# A test or benchmark file includes its own moc output ("x.moc"), so the target's generated
# mocs_compilation.cpp is empty; with the target's precompiled header it still cost 1.4 s of CPU
# to compile (loading the header), about two minutes of CI's build over all executables.
function(zd_moc_compilation_without_pch target)
    get_target_property(bin ${target} BINARY_DIR)
    set_source_files_properties("${bin}/${target}_autogen/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# With Ninja, moc is not always re-run for a header that joins an existing target's sources
# (the target then fails to link with "undefined reference to vtable"). When a target's source
# list differs from the last configure, forget its moc timestamp so moc scans everything again.
function(zd_refresh_autogen_on_source_change target)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(bin ${target} BINARY_DIR)
    string(SHA256 hash "${srcs}")
    set(stamp "${bin}/${target}_sources.sha256")
    set(old "")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" old)
    endif()
    if(NOT old STREQUAL hash)
        file(REMOVE "${bin}/${target}_autogen/timestamp")
        file(WRITE "${stamp}" "${hash}")
    endif()
endfunction()

# Gives the targets a moc that reads each file alone (cmake/moc_file_alone.sh.in), for sources
# whose moc output does not depend on the headers they include (tests/CMakeLists.txt).
function(zd_moc_file_alone)
    set(wrapper "${CMAKE_BINARY_DIR}/moc_file_alone.sh")
    get_target_property(ZD_QT_MOC Qt6::moc LOCATION)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/moc_file_alone.sh.in" "${wrapper}" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
    endforeach()
endfunction()
