zd_logic_sources(change_notifier.cpp tonal_palette.cpp theme_tokens.cpp icon_font.cpp app_scope.cpp)
zd_view_sources(theme.cpp icon.cpp)
