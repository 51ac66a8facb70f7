zd_view_sources(hub_chat_row.cpp desktop_chats_hub_sheet.cpp desktop_consultations_sheet.cpp manual_calls_sheet.cpp
    desktop_reservation_hubs.cpp)
