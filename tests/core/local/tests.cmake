zd_add_test(tst_core_local tst_core_local.cpp)
