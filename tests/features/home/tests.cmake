zd_add_logic_test(tst_home_logic tst_home_logic.cpp TZ Europe/Sarajevo)
zd_add_test(tst_home_screens tst_home_screens.cpp TZ Europe/Sarajevo)
