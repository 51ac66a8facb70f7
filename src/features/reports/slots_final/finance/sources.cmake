zd_logic_sources(finance_models.cpp)
