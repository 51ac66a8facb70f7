zd_logic_sources(desktop_shell_controller.h shell_locations.cpp home_double_back.cpp)
zd_view_sources(back_guards.cpp keyed_page.cpp sidebar.cpp base_shell.cpp)
