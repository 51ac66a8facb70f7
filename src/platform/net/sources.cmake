zd_logic_sources(backend_addresses.cpp http_client.cpp keep_alive_http_client.cpp id_token_provider.cpp backend_settings.cpp tls_trust.cpp network_texts.cpp)
