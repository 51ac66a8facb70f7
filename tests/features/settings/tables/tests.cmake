zd_add_logic_test(tst_tables_logic tst_floorplan_models.cpp tst_floorplans_repository.cpp tst_floorplans_controller.cpp tst_tables_data.cpp
                  tst_tables_settings_rules.cpp)
zd_add_test(tst_tables_settings_screens tst_tables_settings_screens.cpp)
