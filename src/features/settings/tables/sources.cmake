zd_logic_sources(floorplan_models.cpp floorplans_repository.cpp floorplans_controller.cpp table_def.cpp tables_repository.cpp
                 tables_controller.cpp)
