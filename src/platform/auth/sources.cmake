zd_logic_sources(auth_client.cpp auth_exception.cpp session_storage.cpp keychain_session_storage.cpp
    google_sign_in.cpp id_token_link.cpp)
