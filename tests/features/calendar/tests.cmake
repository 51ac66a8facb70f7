zd_add_logic_test(tst_calendar_route tst_calendar_route_choice.cpp)
zd_add_test(tst_calendar_screens tst_calendar_router_page.cpp)
# Several desks at random on one backend (bench/several_desks runs more seeds of the same run).
zd_add_logic_test(tst_several_desks_random tst_several_desks_random.cpp several_desks_run.cpp TZ Europe/Sarajevo)
