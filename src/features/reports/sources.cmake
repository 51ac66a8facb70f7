zd_logic_sources(report_type.cpp reports_request.cpp reports_controller.cpp report_money_filter.cpp
    vacation_report_period.cpp)
zd_logic_sources(vacation_report.cpp)
