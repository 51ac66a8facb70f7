zd_add_logic_test(tst_services_models tst_services_models.cpp tst_services_catalog.cpp tst_service_form_rules.cpp
                  tst_health_card_logic.cpp)
zd_add_test(tst_services_screens tst_services_screen.cpp tst_catalog_editors.cpp tst_services_sheets.cpp tst_equipment_screen.cpp
            tst_health_card_screen.cpp)
