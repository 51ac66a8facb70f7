zd_logic_sources(floorplan_models.cpp floorplan_merge.cpp floorplans_repository.cpp floorplans_controller.cpp table_def.cpp tables_repository.cpp
                 tables_controller.cpp zone_schedule_rules.cpp tables_settings_rules.cpp editor_element.cpp
                 editor_snapping.cpp editor_hit_tests.cpp editor_viewport.cpp editor_undo_history.cpp
                 floorplan_editor_state.cpp floorplan_editor_saver.cpp editor_gestures.cpp editor_tools.cpp editor_selection_edits.cpp
                 floorplan_editor_controller.cpp floorplan_painter.cpp floorplan_frame_cache.cpp table_library_sections.cpp)
zd_view_sources(ask_text_dialog.cpp empty_state.cpp zone_schedule_page.cpp schedule_rule_sheet.cpp zone_meta_sheet.cpp table_list_tile.cpp
                table_editor_sheet.cpp tables_definitions_screen.cpp floorplans_list_page.cpp settings_tables_page.cpp)
zd_view_sources(editor_sheet_frame.cpp floorplan_meta_sheet.cpp floorplan_canvas.cpp editor_workspace.cpp
                floorplan_editor_view.cpp floorplan_editor_page.cpp element_size_sheet.cpp objects_library_sheet.cpp
                table_library_sheet.cpp)
