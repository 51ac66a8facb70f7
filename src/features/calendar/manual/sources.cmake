zd_logic_sources(reservation_repo.cpp)
zd_logic_sources(clients_repo.cpp manual_reserve_sheet_state.cpp service_dialog_states.cpp block_draft.cpp
    reserve_ui_tokens.cpp)
zd_view_sources(manual_reserve_sheet.cpp manual_reserve_sheet_views.cpp block_reason_sheet.cpp
    manual_generated_times_sheet.cpp)
