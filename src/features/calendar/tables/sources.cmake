zd_logic_sources(dashboard_floorplan_model.cpp tables_dashboard_controller.cpp dashboard_floorplan_painter.cpp
                 floorplan_viewport_state.cpp tables_dashboard_texts.cpp)
zd_view_sources(floorplan_viewport.cpp table_reservations_sheet.cpp tables_dashboard_page.cpp)
