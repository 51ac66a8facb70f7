zd_logic_sources(
    auth_service.cpp
    feature_flags.cpp
    owner_access.cpp
    owner_doc.cpp
    owner_state.cpp
    store_context.cpp)
