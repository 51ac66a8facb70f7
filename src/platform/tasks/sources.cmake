zd_logic_sources(task_failures.cpp)
