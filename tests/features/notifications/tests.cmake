zd_add_logic_test(tst_notifications_logic tst_notifications_store.cpp tst_notification_service.cpp
    TZ Europe/Sarajevo)
# The toast, the system notifications and the notifications page; the whole desk from a booking to
# the calendar.
zd_add_test(tst_notifications_screens tst_notifications_bridge.cpp tst_notifications_page.cpp
    tst_notifications_desk.cpp TZ Europe/Sarajevo)
