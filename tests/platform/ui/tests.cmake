zd_add_test(tst_platform_ui area_test_main.cpp tst_theme.cpp tst_app_scope.cpp tst_router.cpp tst_overlays.cpp)
