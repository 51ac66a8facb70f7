zd_logic_sources(overview_models.cpp)
