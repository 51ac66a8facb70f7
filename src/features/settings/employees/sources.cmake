zd_logic_sources(employee_models.cpp employees_repo.cpp employee_payroll_repo.cpp employee_services_model.cpp
                 employee_profile_rules.cpp)
zd_view_sources(employee_views.cpp employees_screen.cpp employee_edit_screen.cpp employee_vacation_screen.cpp
                employee_payroll_screen.cpp employee_services_screen.cpp)
