zd_view_sources(flow_layout.cpp)
