zd_add_test(tst_host tst_host.cpp tst_host_rules.cpp)
