zd_add_test(tst_core_utils
    tst_value_coercion.cpp
    tst_person_name_script.cpp
    tst_calendar_date_math.cpp
    tst_client_booking_access.cpp
    main.cpp)
