zd_add_logic_test(tst_reports_logic tst_reports_logic.cpp tst_report_kit.cpp tst_reports_tab_rules.cpp TZ Europe/Sarajevo)
zd_add_logic_test(tst_report_models tst_report_models.cpp TZ Europe/Sarajevo)
zd_add_test(tst_report_views tst_report_views.cpp TZ Europe/Sarajevo)
zd_add_test(tst_reports_screens tst_reports_screens.cpp TZ Europe/Sarajevo)
