# Fails when a file of src/ writes a colour as a literal: a hex or rgb()/rgba() colour in a
# string, QColor(r, g, b) or QColor(0x...), QColor::fromRgb(a)(0x...) or an ARGB number. Screens
# and painters take their colours from platform::ThemeTokens, so the dark look is right wherever
# the light one is; the looks themselves and the colours that are data are listed in
# cmake/colour_literal_exceptions.txt with their reason.
#
#   cmake -DROOT=<source root> -DFILES_LIST=<file with one path per line> [-DEXCEPTIONS=<list>]
#         [-DSTAMP=<file written on success>] -P CheckColourLiterals.cmake

cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/LiteralCheck.cmake)

if(NOT FILES_LIST OR NOT EXISTS "${FILES_LIST}")
    message(FATAL_ERROR "CheckColourLiterals: FILES_LIST is missing")
endif()

set(hex "[0-9A-Fa-f]")
set(patterns
    "\"[^\"]*#${hex}${hex}${hex}(${hex}${hex}${hex}(${hex}${hex})?)?([^0-9A-Za-z_]|$)"
    "\"[^\"]*rgba?[ \t]*\\("
    "QColor[ \t]*\\([ \t]*(0x|[0-9])"
    "QColor[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*\\([ \t]*(0x|[0-9])"
    "fromRgba?F?[ \t]*\\([ \t]*(0x|[0-9])"
    "qRgba?[ \t]*\\([ \t]*[0-9]"
    "0x[Ff][Ff]${hex}${hex}${hex}${hex}${hex}${hex}[^0-9A-Za-z_]")
list(JOIN patterns "|" any)

zd_literal_offenders(offenders "${ROOT}" "${FILES_LIST}" "${EXCEPTIONS}" any)

if(NOT offenders STREQUAL "")
    message(FATAL_ERROR "Colour literals outside the theme (take them from platform::ThemeTokens, "
                        "or list a data colour in cmake/colour_literal_exceptions.txt):${offenders}")
endif()
if(STAMP)
    file(WRITE "${STAMP}" "ok\n")
endif()
