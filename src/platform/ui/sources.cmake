zd_logic_sources(change_notifier.cpp)
