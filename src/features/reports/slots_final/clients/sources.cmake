zd_logic_sources(clients_models.cpp)
