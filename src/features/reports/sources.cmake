zd_logic_sources(report_type.cpp reports_request.cpp reports_controller.cpp report_money_filter.cpp
    vacation_report_period.cpp reports_simple_ui.cpp report_format.cpp report_values.cpp)
zd_view_sources(reports_kit_widgets.cpp)
zd_logic_sources(vacation_report.cpp)
