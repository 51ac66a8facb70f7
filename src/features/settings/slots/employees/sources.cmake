zd_logic_sources(employee_models.cpp employees_repo.cpp employee_payroll_repo.cpp employee_services_model.cpp
                 employee_profile_rules.cpp)
