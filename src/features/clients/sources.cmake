zd_logic_sources(clients_route_choice.cpp)
zd_view_sources(clients_router_page.cpp)
zd_logic_sources(client_record_doc.cpp client_history_reading.cpp client_owner_actions.cpp owner_client_mutations.cpp
                 client_booking_access.cpp live_document.cpp clients_index_controller.cpp client_details_layout.cpp)
zd_view_sources(client_details_views.cpp client_history_views.cpp client_details_page.cpp client_card_delegate.cpp
                clients_index_page.cpp letter_chip.cpp)
