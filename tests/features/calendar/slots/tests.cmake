zd_add_test(tst_calendar_slots slot_tests_main.cpp tst_used_slots.cpp tst_reservation_model.cpp
    tst_segment_edits.cpp tst_segment_edit_writes.cpp tst_server_mutations.cpp tst_snapshot_state.cpp tst_cancel_reason_picker.cpp
    tst_reservation_function_plans.cpp tst_reservation_functions.cpp owner_backend.cpp)
