# The used-slot library (used_slot_keys, used_slot_month_data, stored_value) is the shared
# library "used_slots" (src/CMakeLists.txt); only what the desk alone needs is listed here.
zd_logic_sources(manual_call_rules.cpp used_slots_repo.cpp)
