# The documents client (the model below it is the library docs_model).
zd_logic_sources(
    firestore.cpp firestore_client.cpp listen_connection.cpp document_reference.cpp query.cpp
    document_snapshot.cpp query_snapshot.cpp write_batch.cpp transaction.cpp listener_registration.cpp)
