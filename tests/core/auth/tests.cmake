zd_add_test(tst_core_auth tst_core_auth.cpp)
