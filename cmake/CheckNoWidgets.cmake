# Fails when one of the given files includes a Qt Widgets header (or another screen-only
# module), so the logic library stays testable without a screen.
#
#   cmake -DFILES_LIST=<file with one path per line> -DWIDGET_HEADERS_DIR=<QtWidgets include dir>
#         [-DSTAMP=<file written on success>] -P CheckNoWidgets.cmake
#
# The app_logic target does not see the Widgets include folder, so "#include <QWidget>" fails to
# compile anyway; this check also catches the qualified form "#include <QtWidgets/QWidget>",
# which the Qt include root would otherwise let through.

if(NOT FILES_LIST OR NOT EXISTS "${FILES_LIST}")
    message(FATAL_ERROR "CheckNoWidgets: FILES_LIST is missing")
endif()

set(forbidden_modules QtWidgets QtPrintSupport QtSvgWidgets QtOpenGLWidgets)
set(forbidden_names "")
if(WIDGET_HEADERS_DIR AND IS_DIRECTORY "${WIDGET_HEADERS_DIR}")
    file(GLOB widget_headers RELATIVE "${WIDGET_HEADERS_DIR}" "${WIDGET_HEADERS_DIR}/Q*")
    foreach(h IN LISTS widget_headers)
        if(NOT h MATCHES "\\.h$" AND NOT h STREQUAL "QtWidgets" AND NOT h STREQUAL "QtWidgetsDepends")
            list(APPEND forbidden_names "${h}")
        endif()
    endforeach()
endif()

file(STRINGS "${FILES_LIST}" files)
set(offenders "")
foreach(f IN LISTS files)
    if(f STREQUAL "" OR NOT EXISTS "${f}")
        continue()
    endif()
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
        set(bad FALSE)
        foreach(m IN LISTS forbidden_modules)
            if(header STREQUAL m OR header MATCHES "^${m}/")
                set(bad TRUE)
            endif()
        endforeach()
        if(NOT bad)
            list(FIND forbidden_names "${header}" idx)
            if(idx GREATER -1)
                set(bad TRUE)
            endif()
        endif()
        if(bad)
            list(APPEND offenders "${f}: ${header}")
        endif()
    endforeach()
endforeach()

if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Logic sources must not include Widgets headers:\n  ${text}")
endif()

if(STAMP)
    file(WRITE "${STAMP}" "ok\n")
endif()
