zd_view_sources(flow_layout.cpp centred_column.cpp)
