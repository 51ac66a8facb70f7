# used_slot_lock_rules is part of the shared library "used_slots" (src/CMakeLists.txt).
zd_logic_sources(employee_range_rules.cpp owner_edit_stamp.cpp segment_reassignment.cpp
    segment_duration_edit.cpp owner_reservation_server_mutations.cpp)
zd_logic_sources(reservation_display_helpers.cpp)
zd_view_sources(owner_cancel_reason_picker.cpp)
