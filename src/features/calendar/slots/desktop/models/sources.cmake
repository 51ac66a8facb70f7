zd_logic_sources(desktop_active_chat_entry.cpp desktop_manual_call_entry.cpp desktop_hub_lists.cpp
    manual_calls_sheet_state.cpp)
