zd_logic_sources(settings_store.cpp clock.cpp)
