zd_logic_sources(package_info.cpp backend_app.cpp notifications_bootstrap.cpp
    owner_runtime_decision.cpp owner_runtime_service.cpp windows_update_service.cpp windows_installer_updater.cpp
    app_services.cpp owner_notifications_lifecycle_bridge.cpp)
zd_view_sources(zentavo_desk_app.cpp desktop_layout.cpp app_router.cpp
    zentavo_desk_bootstrap.cpp app_entry.cpp reservation_runtime_gate.cpp windows_update_gate.cpp)
