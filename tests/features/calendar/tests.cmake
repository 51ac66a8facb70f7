zd_add_logic_test(tst_calendar_route tst_calendar_route_choice.cpp)
zd_add_test(tst_calendar_screens tst_calendar_router_page.cpp)
# Several desks at random on one backend (bench/several_desks runs more seeds of the same run).
zd_add_logic_test_part(several_desks_run several_desks_run.cpp)
zd_add_logic_test(tst_several_desks_random tst_several_desks_random.cpp TZ Europe/Sarajevo)
target_link_libraries(tst_several_desks_random PRIVATE several_desks_run)
