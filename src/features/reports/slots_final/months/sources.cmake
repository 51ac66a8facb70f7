zd_logic_sources(months_models.cpp)
zd_view_sources(reports_months_page.cpp)
