zd_logic_sources(
    catalog_type_error.cpp
    catalog_readers.cpp
    catalog_ids.cpp
    service_resource_field.cpp
    service_question.cpp
    service_segment.cpp
    service_category.cpp
    service_equipment_item.cpp
    service_item.cpp
    services_list_doc.cpp
    services_inventory_doc.cpp
    reservation_inventory_entry.cpp
    services_firestore_paths.cpp
    slugify.cpp
    services_translation_service.cpp
    health_card_template.cpp
    health_card_settings.cpp
    services_repository.cpp
    services_controller.cpp
    services_screen_rules.cpp
    catalog_editor_state.cpp
    service_form_rules.cpp
    write_failure.cpp)
zd_view_sources(services_screen.cpp catalog_editor_views.cpp category_form_sheet.cpp service_form_sheet.cpp
                service_editor_dialogs.cpp services_sheets.cpp equipment_screen.cpp inventory_screen.cpp
                catalog_screens.cpp health_card_settings_screen.cpp catalog_list_frame.cpp)
