zd_logic_sources(
    value_coercion.cpp
    firestore_doc_helper.cpp
    person_name_script.cpp
    calendar_date_math.cpp
    client_booking_access.cpp)
