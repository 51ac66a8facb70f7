zd_logic_sources(app_context.cpp)
