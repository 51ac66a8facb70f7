zd_add_test(tst_docs_model tst_docs_model.cpp)
