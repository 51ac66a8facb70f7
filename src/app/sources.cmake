zd_logic_sources(package_info.cpp)
zd_view_sources(zentavo_desk_app.cpp)
