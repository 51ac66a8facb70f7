zd_add_test(tst_core_theme tst_core_theme.cpp)
