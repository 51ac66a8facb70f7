zd_view_sources(home_simple_ui.cpp)
