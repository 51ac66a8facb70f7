# The logic library must not include Widgets headers: the check itself is tested here on
# fixture files, with the same script the build runs.
set(fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures)
foreach(case clean qualified_widgets_header plain_widgets_header print_support)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/no_widgets_check/${case}.txt)
    file(WRITE ${list_file} "${fixtures}/${case}.cpp\n")
    add_test(NAME no_widgets_check_${case}
        COMMAND ${CMAKE_COMMAND} -DFILES_LIST=${list_file} -DWIDGET_HEADERS_DIR=${ZD_WIDGET_HEADERS_DIR}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckNoWidgets.cmake)
    if(NOT case STREQUAL "clean")
        set_tests_properties(no_widgets_check_${case} PROPERTIES WILL_FAIL TRUE)
    endif()
endforeach()

# The layer rules of the includes: the check the build runs (cmake/CheckIncludeRules.cmake with
# cmake/include_rules.txt), on small fixture trees. A refused tree must fail with a message
# that names the file, the line, the include and the rule.
set(include_fixtures ${CMAKE_CURRENT_LIST_DIR}/include_fixtures)
set(include_rules ${PROJECT_SOURCE_DIR}/cmake/include_rules.txt)
function(zd_include_rules_case name rules expected)
    add_test(NAME include_rules_check_${name}
        COMMAND ${CMAKE_COMMAND} -DROOT=${include_fixtures}/${name} -DRULES=${rules}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeRules.cmake)
    if(expected)
        # The message only comes with a failure, so matching it proves both.
        set_tests_properties(include_rules_check_${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
    endif()
endfunction()
zd_include_rules_case(clean ${include_rules} "")
zd_include_rules_case(platform_to_features ${include_rules}
    "src/platform/ui/bar.cpp:3: #include \"features/shell/sidebar.h\": rule src/platform/ allows only")
zd_include_rules_case(core_to_app ${include_rules}
    "src/core/auth/session.cpp:2: #include \"app/app_router.h\": rule src/core/ allows only")
zd_include_rules_case(cloud_to_features ${include_rules}
    "cloud/functions/plans.cpp:2: #include \"features/calendar/common/reservation_block.h\": rule cloud/ allows only")
zd_include_rules_case(feature_without_edge ${include_rules}
    "src/features/settings/editor.cpp:1: .*feature settings may not include feature calendar")
zd_include_rules_case(feature_outside_offer ${include_rules}
    "src/features/calendar/page.cpp:1: .*feature settings offers calendar only: src/features/settings/services/")
zd_include_rules_case(features_cycle ${include_fixtures}/features_cycle/rules.txt
    "the feature edges form a circle: (a -> b -> a|b -> a -> b)")

# Colour literals outside the theme: the check the build runs (cmake/CheckColourLiterals.cmake),
# on one-line fixtures. A refused file must fail with a message that names it and its line.
set(colour_fixtures ${CMAKE_CURRENT_LIST_DIR}/colour_fixtures)
foreach(case clean hex_in_sheet rgba_in_sheet qcolor_components qcolor_argb from_rgba)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/colour_literals_check/${case}.txt)
    file(WRITE ${list_file} "${colour_fixtures}/${case}.cpp\n")
    add_test(NAME colour_literals_check_${case}
        COMMAND ${CMAKE_COMMAND} -DROOT=${colour_fixtures} -DFILES_LIST=${list_file}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckColourLiterals.cmake)
    if(NOT case STREQUAL "clean")
        set_tests_properties(colour_literals_check_${case} PROPERTIES PASS_REGULAR_EXPRESSION "${case}.cpp:1: ")
    endif()
endforeach()

# Radius and font-size literals outside the theme: the check the build runs
# (cmake/CheckSizeLiterals.cmake), on small fixtures. A refused file must fail with a message
# that names it and its line (also after a line that CMake's list syntax would misread).
set(size_fixtures ${CMAKE_CURRENT_LIST_DIR}/size_fixtures)
# Each refused case with the line it must name.
foreach(entry clean radius_in_sheet:1 corner_radius_in_sheet:1 font_size_in_sheet:1 pixel_size:1 pixel_size_choice:1
              rounded_rect:1 third_line:3)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 case)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/size_literals_check/${case}.txt)
    file(WRITE ${list_file} "${size_fixtures}/${case}.cpp\n")
    add_test(NAME size_literals_check_${case}
        COMMAND ${CMAKE_COMMAND} -DROOT=${size_fixtures} -DFILES_LIST=${list_file}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckSizeLiterals.cmake)
    if(NOT case STREQUAL "clean")
        list(GET parts 1 line)
        set_tests_properties(size_literals_check_${case} PROPERTIES PASS_REGULAR_EXPRESSION "${case}.cpp:${line}: ")
    endif()
endforeach()
