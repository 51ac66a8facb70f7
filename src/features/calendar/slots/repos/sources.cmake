zd_logic_sources(owner_reservations_repo.cpp employees_store.cpp owner_segment_edits_repo.cpp
    reservation_move_repo.cpp)
