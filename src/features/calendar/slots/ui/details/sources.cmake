zd_logic_sources(reservation_details_readers.cpp booking_approval_queue.cpp reservation_overview_item.cpp
    segment_plan_editor.cpp reservation_work_allocation.cpp)
zd_view_sources(reservation_details_sections.cpp reservation_details_page.cpp booking_approval_queue_sheet.cpp
    reservations_overview_page.cpp segmented_plan_editor_dialog.cpp
    work_allocation_sheet.cpp)
