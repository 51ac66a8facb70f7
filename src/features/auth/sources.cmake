zd_view_sources(auth_form.cpp login_page.cpp register_page.cpp)
