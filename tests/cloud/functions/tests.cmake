zd_add_logic_test(tst_cloud_functions tst_function_host.cpp tst_catalog_functions.cpp tst_chat_functions.cpp
    tst_report_functions.cpp)
