# Days and times are local: the calendar cases run in a zone with daylight-saving changes.
zd_add_logic_test(tst_core_utils
    tst_value_coercion.cpp
    tst_person_name_script.cpp
    tst_calendar_date_math.cpp
    tst_client_booking_access.cpp
    TZ Europe/Sarajevo)
