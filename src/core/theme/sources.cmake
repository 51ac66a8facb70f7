zd_logic_sources(theme_manager.cpp)
