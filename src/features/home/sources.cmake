zd_logic_sources(today_overview.cpp home_entries.cpp default_language_writer.cpp)
zd_view_sources(home_simple_ui.cpp home_page.cpp today_overview_card.cpp home_entry_pages.cpp language_sheet.cpp)
