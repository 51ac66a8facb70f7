zd_logic_sources(change_notifier.cpp tonal_palette.cpp theme_tokens.cpp theme_sheet_calendar.cpp
    theme_sheet_screens.cpp icon_font.cpp
    route_state.cpp completion.cpp scroll_controller.cpp image_loader.cpp raster_sprites.cpp)
zd_view_sources(theme.cpp icon.cpp navigator.cpp router.cpp back_guard.cpp transient_ui.cpp
    modal_overlay.cpp dialogs.cpp snackbar.cpp toast.cpp popup_menu_button.cpp decorations.cpp
    controls.cpp app_bar.cpp placeholder_page.cpp blocking_card.cpp reorderable_list.cpp
    date_range_picker.cpp leave_check.cpp)
zd_view_sources(time_date_pickers.cpp flow_not_implemented.cpp text_labels.cpp long_press.cpp elided_label.cpp
    wheel_to_page.cpp)
