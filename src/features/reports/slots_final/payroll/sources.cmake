zd_logic_sources(payroll_models.cpp)
