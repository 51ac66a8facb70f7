# Fails when a file of src/ writes a radius or a font size as a literal: a border radius or a font
# size in a style sheet ("border-radius: 12px", "font-size: 14px", "font: bold 12px"), a literal
# QFont::setPixelSize / setPointSize (a number, or numbers picked by a condition), or a rounded
# rectangle painted with literal radii. Screens and painters take their shapes and type from
# platform::ThemeTokens (ThemeTokens::fill() fills "{cardRadius}px", "{fontPixelSize}px", ...);
# a circle or a pill takes half its own size. The theme itself and the drawings that keep their
# own geometry are listed in cmake/size_literal_exceptions.txt with their reason.
#
#   cmake -DROOT=<source root> -DFILES_LIST=<file with one path per line> [-DEXCEPTIONS=<list>]
#         [-DSTAMP=<file written on success>] -P CheckSizeLiterals.cmake

cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/LiteralCheck.cmake)

if(NOT FILES_LIST OR NOT EXISTS "${FILES_LIST}")
    message(FATAL_ERROR "CheckSizeLiterals: FILES_LIST is missing")
endif()

# Joined by hand: a list would split the patterns at their semicolons.
set(number "[0-9]+(\\.[0-9]+)?")
# A style sheet's radius or font size; zero (no rounding) is no shape.
set(any "\"[^\"]*radius[ \t]*:[ \t]*0*[1-9]")
string(APPEND any "|\"[^\"]*font-size[ \t]*:[ \t]*0*[1-9]")
string(APPEND any "|\"[^\"]*font[ \t]*:[^;\"{}]*[0-9]+(px|pt)")
# A font's size as a number, or as numbers chosen by a condition.
string(APPEND any "|set(Pixel|Point)SizeF?[ \t]*\\([ \t]*[0-9]")
string(APPEND any "|set(Pixel|Point)SizeF?[ \t]*\\([^;]*\\?[ \t]*[0-9]+[ \t]*:")
# A painted rounded rectangle with literal radii.
string(APPEND any "|RoundedRect[ \t]*\\([^;]*,[ \t]*${number}[ \t]*,[ \t]*${number}[ \t]*\\)[ \t]*;")

zd_literal_offenders(offenders "${ROOT}" "${FILES_LIST}" "${EXCEPTIONS}" any)

if(NOT offenders STREQUAL "")
    message(FATAL_ERROR "Radius or font-size literals outside the theme (take them from platform::ThemeTokens, "
                        "half the widget's own size for a circle or a pill, or list a drawing's own "
                        "geometry in cmake/size_literal_exceptions.txt):${offenders}")
endif()
if(STAMP)
    file(WRITE "${STAMP}" "ok\n")
endif()
