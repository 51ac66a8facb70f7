zd_logic_sources(months_models.cpp)
