zd_add_test(tst_docs_model tst_docs_model.cpp)
zd_add_test(tst_docs_client tst_docs_client.cpp)
