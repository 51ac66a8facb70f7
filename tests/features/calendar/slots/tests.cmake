zd_add_test(tst_used_slots tst_used_slots.cpp)
