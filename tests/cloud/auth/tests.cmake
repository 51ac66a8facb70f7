zd_add_test(tst_cloud_auth tst_cloud_auth.cpp)
