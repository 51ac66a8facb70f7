zd_logic_sources(report_export_data.cpp report_file_builder.cpp report_pdf_document.cpp
    report_export_fonts.cpp)
zd_view_sources(report_export_button.cpp)
