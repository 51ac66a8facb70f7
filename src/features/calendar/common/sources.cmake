zd_logic_sources(employee_range_rules.cpp owner_edit_stamp.cpp segment_reassignment.cpp
    segment_duration_edit.cpp owner_reservation_server_mutations.cpp)
zd_logic_sources(reservation_display_helpers.cpp)
zd_view_sources(owner_cancel_reason_picker.cpp)
zd_logic_sources(manual_call_rules.cpp used_slots_repo.cpp employee_schedule.cpp global_reservation_doc.cpp
    reservation_block.cpp reservation_snapshot_state.cpp vacation_retention_plan.cpp
    owner_reservation_listener_bridge.cpp employees_store.cpp owner_reservations_repo.cpp
    owner_segment_edits_repo.cpp slot_global_listener.cpp)
