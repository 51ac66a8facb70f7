zd_logic_sources(
    document_values.cpp
    value_coercion.cpp
    firestore_doc_helper.cpp
    person_name_script.cpp
    calendar_date_math.cpp
    client_booking_access.cpp)
