# Closed days are local midnights: the cases run in a zone with daylight-saving changes.
zd_add_logic_test(tst_termins_logic tst_termins_logic.cpp TZ Europe/Sarajevo)
zd_add_test(tst_termins_screens tst_termins_screens.cpp TZ Europe/Sarajevo)
