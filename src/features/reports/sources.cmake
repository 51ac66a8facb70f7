zd_logic_sources(report_type.cpp reports_request.cpp reports_controller.cpp report_money_filter.cpp
    vacation_report_period.cpp reports_simple_ui.cpp report_format.cpp report_values.cpp report_run_plan.cpp
    reports_route_choice.cpp reports_home_rules.cpp report_range_picker_state.cpp months_picker_state.cpp
    report_employee_filter_option.cpp report_sections.cpp)
zd_view_sources(reports_kit_widgets.cpp report_money_filter_dialog.cpp report_bodies.cpp report_details_page.cpp
    reports_runner_page.cpp worker_overview_page.cpp reports_range_picker_sheet.cpp months_picker_sheet.cpp
    reports_home_page.cpp reports_router_page.cpp)
zd_logic_sources(vacation_report.cpp)
