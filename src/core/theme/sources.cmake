zd_logic_sources(theme_manager.cpp app_theme.cpp)
zd_view_sources(apply_app_theme.cpp)
