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
