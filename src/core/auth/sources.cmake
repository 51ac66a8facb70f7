zd_logic_sources(auth_service.cpp)
