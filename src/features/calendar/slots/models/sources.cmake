zd_logic_sources(reservation_block.cpp global_reservation_doc.cpp employee_schedule.cpp
    vacation_retention_plan.cpp reservation_snapshot_state.cpp)

# The booked services' details and the working copy of the resources editor.
zd_logic_sources(reservation_service_details.cpp inventory_entry_draft.cpp)
