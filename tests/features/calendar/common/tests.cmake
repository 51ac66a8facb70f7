zd_add_logic_test(tst_calendar_slots tst_reservation_model.cpp
    tst_segment_edits.cpp tst_segment_edit_writes.cpp tst_server_mutations.cpp tst_snapshot_state.cpp
    tst_reservation_function_plans.cpp tst_reservation_functions.cpp tst_slot_listener.cpp tst_employees_store.cpp
    tst_owner_edits.cpp tst_listener_bridge.cpp tst_manual_call_rules.cpp tst_booking_functions.cpp
    tst_reservation_repo.cpp tst_services_update_function.cpp owner_backend.cpp tst_owner_reservation_actions.cpp
    TZ Europe/Sarajevo)
zd_add_logic_test(tst_reservation_display_helpers tst_reservation_display_helpers.cpp)
# The screens of this area.
zd_add_test(tst_calendar_slot_screens tst_cancel_reason_picker.cpp)
