zd_logic_sources(package_info.cpp app_error.cpp owner_runtime_decision.cpp owner_runtime_service.cpp
    windows_update_service.cpp windows_installer_updater.cpp)
zd_view_sources(zentavo_desk_app.cpp reservation_runtime_gate.cpp windows_update_gate.cpp)
