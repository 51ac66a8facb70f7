zd_add_logic_test(tst_owner_chat tst_owner_chat.cpp chat_backend.cpp TZ Europe/Sarajevo)
zd_add_test(tst_owner_chat_screens tst_owner_chat_screens.cpp chat_backend.cpp TZ Europe/Sarajevo)
