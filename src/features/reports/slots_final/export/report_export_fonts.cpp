/*
 * Loads the two Roboto faces by trying the font search folders in order and taking the first copy
 * that can be read.
 */
#include "features/reports/slots_final/export/report_export_fonts.h"

#include "platform/ui/icon_font.h"
#include "shared/base/app_error.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace reports {

namespace {

QByteArray readFont(const QString &name) {
    for (const QString &folder : platform::IconFont::searchFolders()) {
        QFile file(QDir(folder).filePath(name));
        if (!file.exists()) continue;
        // A copy that cannot be opened or reads as empty is passed over, so that a later folder
        // can still supply it.
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            if (!bytes.isEmpty()) return bytes;
        }
    }
    throw base::AppError(QStringLiteral("Font %1 not found.").arg(name));
}

}  // namespace

ReportExportFonts ReportExportFonts::load() {
    ReportExportFonts fonts;
    fonts.regular = readFont(QStringLiteral("Roboto-Regular.ttf"));
    fonts.bold = readFont(QStringLiteral("Roboto-Bold.ttf"));
    return fonts;
}

}  // namespace reports
