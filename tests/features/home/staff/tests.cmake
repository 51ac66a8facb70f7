zd_add_logic_test(tst_home_staff_logic tst_owner_access.cpp tst_owner_reviews.cpp tst_home_messages.cpp
    TZ Europe/Sarajevo)
zd_add_test(tst_home_staff_screens tst_staff_screens.cpp TZ Europe/Sarajevo)
