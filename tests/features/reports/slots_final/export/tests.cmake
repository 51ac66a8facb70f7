zd_add_test(tst_report_export report_export_files.cpp tst_report_xlsx.cpp tst_report_pdf.cpp
    tst_report_export_data.cpp tst_report_export_button.cpp TZ Europe/Sarajevo)
