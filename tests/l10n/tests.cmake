zd_add_logic_test(tst_l10n tst_l10n.cpp)
