zd_logic_sources(settings_store.cpp clock.cpp app_lifecycle.cpp unavailable.cpp desktop_notifier.cpp
    freedesktop_notifier.cpp method_channel.cpp file_dialogs.cpp url_launcher.cpp clipboard.cpp share.cpp
    geolocation.cpp messaging.cpp)
zd_view_sources(tray_notifier.cpp qt_file_dialogs.cpp)
