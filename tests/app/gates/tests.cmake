zd_add_test(tst_app_gates installer_server.cpp tst_gate_decisions.cpp tst_runtime_gate.cpp
    tst_installer_updater.cpp tst_update_gate.cpp)
