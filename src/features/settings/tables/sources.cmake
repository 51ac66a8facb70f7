zd_logic_sources(floorplan_models.cpp floorplans_repository.cpp floorplans_controller.cpp table_def.cpp tables_repository.cpp
                 tables_controller.cpp editor_element.cpp floorplan_editor_controller.cpp floorplan_painter.cpp
                 table_library_sections.cpp)
