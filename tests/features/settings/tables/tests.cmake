zd_add_logic_test(tst_tables_logic tst_floorplan_models.cpp tst_floorplans_repository.cpp tst_floorplans_controller.cpp tst_tables_data.cpp
                  tst_tables_settings_rules.cpp tst_editor_element.cpp tst_floorplan_editor_controller.cpp tst_table_library_sections.cpp
                  tst_floorplan_editor_state.cpp tst_editor_viewport.cpp tst_editor_snapping.cpp tst_editor_hit_tests.cpp
                  tst_editor_undo_history.cpp tst_editor_gestures.cpp tst_editor_tools.cpp tst_floorplan_editor_saver.cpp
                  tst_tables_two_desks.cpp)
zd_add_test(tst_tables_settings_screens tst_tables_settings_screens.cpp)
zd_add_test(tst_floorplan_editor_screens tst_floorplan_editor_page.cpp tst_floorplan_painter.cpp)
# Desks at random on one restaurant (bench/tables_desks runs more seeds of the same run).
zd_add_logic_test_part(tables_desks_run tables_desks_run.cpp)
zd_add_logic_test(tst_tables_desks_random tst_tables_desks_random.cpp)
target_link_libraries(tst_tables_desks_random PRIVATE tables_desks_run)
