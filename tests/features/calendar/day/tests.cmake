zd_add_logic_test(tst_calendar_desktop tst_desktop_controller.cpp tst_timeline_painters.cpp ../common/owner_backend.cpp
    tst_desktop_actions_rules.cpp tst_desktop_side_panel_rules.cpp
    TZ Europe/Sarajevo)
# The screens of this area.
zd_add_test(tst_calendar_desktop_screens tst_desktop_calendar_screens.cpp tst_desktop_calendar_actions.cpp
    tst_desktop_side_panel.cpp
    TZ Europe/Sarajevo)
