zd_logic_sources(services_models.cpp)
