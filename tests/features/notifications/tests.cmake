zd_add_logic_test(tst_notifications_logic tst_notifications_store.cpp tst_notification_service.cpp
    TZ Europe/Sarajevo)
