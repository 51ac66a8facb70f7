zd_add_test(tst_app_shell tst_routes.cpp tst_sign_in.cpp tst_shell.cpp)
