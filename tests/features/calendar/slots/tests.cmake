zd_add_logic_test(tst_calendar_slots tst_used_slots.cpp tst_reservation_model.cpp
    tst_segment_edits.cpp tst_segment_edit_writes.cpp tst_server_mutations.cpp tst_snapshot_state.cpp
    tst_reservation_function_plans.cpp tst_reservation_functions.cpp tst_slot_listener.cpp tst_employees_store.cpp
    tst_owner_edits.cpp tst_listener_bridge.cpp tst_manual_call_rules.cpp tst_booking_functions.cpp
    tst_reservation_repo.cpp tst_services_update_function.cpp owner_backend.cpp tst_owner_reservation_actions.cpp
    TZ Europe/Sarajevo)
zd_add_logic_test(tst_calendar_desktop tst_desktop_controller.cpp tst_timeline_painters.cpp owner_backend.cpp
    tst_desktop_actions_rules.cpp tst_desktop_side_panel_rules.cpp
    TZ Europe/Sarajevo)
# The screens of this area.
zd_add_test(tst_calendar_slot_screens tst_cancel_reason_picker.cpp)
zd_add_test(tst_calendar_desktop_screens tst_desktop_calendar_screens.cpp tst_desktop_calendar_actions.cpp
    tst_desktop_side_panel.cpp
    TZ Europe/Sarajevo)
