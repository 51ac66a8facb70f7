# Days and times are local: the slot engine's cases include the days the clocks change.
zd_add_logic_test(tst_shared_booking
    tst_manual_reserve_draft.cpp
    tst_manual_engine_employee.cpp
    tst_slot_engine_ranges.cpp
    tst_segmented_starts.cpp
    tst_dual_employee_starts.cpp
    tst_slot_engine_reference.cpp
    reference_slot_engine.cpp
    tst_equipment_planner.cpp
    tst_reservation_payload.cpp
    tst_reservation_create_rules.cpp
    tst_reservation_move_planner.cpp
    tst_availability_rules.cpp
    tst_used_slots.cpp
    TZ Europe/Sarajevo)
