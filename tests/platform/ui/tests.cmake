zd_add_test(tst_platform_ui tst_theme.cpp tst_router.cpp tst_overlays.cpp tst_reorderable_list.cpp tst_image_loader.cpp)
