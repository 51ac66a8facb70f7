zd_add_test(tst_l10n tst_l10n.cpp)
