#pragma once

#include <QtCore/QByteArray>

namespace reports {

// The two Roboto faces a PDF export embeds, read from where the desk finds its fonts
// (platform::IconFont::searchFolders).
struct ReportExportFonts {
    QByteArray regular;
    QByteArray bold;

    // Throws base::AppError when either file is missing or unreadable.
    static ReportExportFonts load();
};

}  // namespace reports
