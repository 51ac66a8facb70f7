zd_logic_sources(report_type.cpp reports_request.cpp reports_controller.cpp)
