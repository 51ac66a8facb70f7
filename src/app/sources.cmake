zd_logic_sources(package_info.cpp app_error.cpp)
zd_view_sources(zentavo_desk_app.cpp)
