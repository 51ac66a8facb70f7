/*
 * Turns exported bytes back into plain structures that a test can compare, and supplies the data
 * exports start from. A workbook passes through unzipEntries first, and the content of its entries
 * then feeds readSheet or workbookSheetNames; a PDF is handed to an external tool by poppler.
 * Failing to open a file or run a tool gives an empty result instead of an exception, so callers
 * have to check what they got. SeededWeek owns a cloud and a context built on it, and its run
 * sends a report through that context's controller.
 */
#include "report_export_files.h"

#include "core/app_context.h"
#include "features/reports/reports_controller.h"
#include "support/await_task.h"
#include "support/report_seed.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QXmlStreamReader>

#include <minizip/unzip.h>

namespace exporttest {

QList<QPair<QString, QByteArray>> unzipEntries(const QByteArray &zip) {
    QList<QPair<QString, QByteArray>> entries;
    QTemporaryFile file;
    if (!file.open()) return entries;
    file.write(zip);
    // The archive is opened again by path below, so the bytes have to leave the buffer of
    // QTemporaryFile first.
    file.flush();
    const QByteArray path = file.fileName().toLocal8Bit();
    unzFile archive = unzOpen64(path.constData());
    if (!archive) return entries;
    for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        QByteArray content;
        // An entry that cannot be opened still goes into the list with empty content, so positions
        // keep matching the archive's order.
        if (unzOpenCurrentFile(archive) == UNZ_OK) {
            char buf[8192];
            // The read returns the byte count, 0 at the end and a negative value on error, and the
            // last two both end the loop. An entry of 20000 bytes takes reads of 8192, 8192 and
            // 3616.
            for (int n = unzReadCurrentFile(archive, buf, sizeof buf); n > 0;
                 n = unzReadCurrentFile(archive, buf, sizeof buf))
                content.append(buf, n);
            unzCloseCurrentFile(archive);
        }
        entries.append({QString::fromUtf8(name), content});
    }
    unzClose(archive);
    return entries;
}

namespace {

QMap<QString, QString> attributesOf(const QXmlStreamReader &r) {
    QMap<QString, QString> map;
    for (const QXmlStreamAttribute &a : r.attributes()) map.insert(a.qualifiedName().toString(), a.value().toString());
    return map;
}

}  // namespace

// One pass over the tokens, with rowNumber, cell and inText as the state between them. A row sets
// the number, a c element opens a cell, and t or v inside it switches text collection on until its
// end tag.
Sheet readSheet(const QByteArray &xml) {
    Sheet sheet;
    QXmlStreamReader r(xml);
    int rowNumber = 0;
    SheetCell *cell = nullptr;
    bool inText = false;
    // A parse error also makes atEnd true, so malformed XML ends the loop with the rows read so
    // far and the error filled in below.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.name().toString();
            const QMap<QString, QString> a = attributesOf(r);
            if (name == QLatin1String("row")) {
                rowNumber = a.value("r").toInt();
                sheet.rows[rowNumber].height = a.value("ht").toInt();
            } else if (name == QLatin1String("c")) {
                sheet.rows[rowNumber].cells.append({a.value("r"), a.value("s"), a.value("t"), {}, false});
                // The pointer holds only until the next append to this row's list, which happens
                // at the next c element, where it is replaced at once.
                cell = &sheet.rows[rowNumber].cells.last();
            } else if ((name == QLatin1String("t") || name == QLatin1String("v")) && cell) {
                inText = true;
            } else if (name == QLatin1String("f") && cell) {
                // Only the presence of a formula is kept. inText stays off, so the formula's own
                // text does not mix with the value.
                cell->hasFormula = true;
            } else if (name == QLatin1String("autoFilter")) {
                sheet.autoFilter = a.value("ref");
            } else if (name == QLatin1String("mergeCell")) {
                sheet.merges << a.value("ref");
            } else if (name == QLatin1String("pane")) {
                sheet.pane = a;
            } else if (name == QLatin1String("pageSetup")) {
                sheet.pageSetup = a;
            } else if (name == QLatin1String("pageMargins")) {
                sheet.margins = a;
            } else if (name == QLatin1String("pageSetUpPr")) {
                sheet.sheetPr = a;
            } else if (name == QLatin1String("col")) {
                // A col element that spans several columns gives one entry under its first: min 2
                // and max 5 are stored as column 2.
                sheet.colWidths.append({a.value("min").toInt(), a.value("width")});
            }
        } else if (r.isCharacters() && inText && cell) {
            // Text can arrive in several tokens, and an inline string can hold several t runs,
            // hence the append.
            cell->text += r.text().toString();
        } else if (r.isEndElement()) {
            const QString name = r.name().toString();
            if (name == QLatin1String("t") || name == QLatin1String("v")) inText = false;
            if (name == QLatin1String("c")) cell = nullptr;
        }
    }
    if (r.hasError()) sheet.error = r.errorString();
    return sheet;
}

QStringList workbookSheetNames(const QByteArray &workbookXml) {
    QStringList names;
    QXmlStreamReader r(workbookXml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("sheet"))
            names << r.attributes().value(QLatin1String("name")).toString();
    }
    return names;
}

QString poppler(const QString &tool, const QStringList &arguments, const QByteArray &pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(pdf);
    file.close();
    QProcess process;
    QStringList args = arguments;
    args << path;
    // pdftotext writes a text file beside its input unless the output is given as a dash, which
    // sends the text to standard output.
    if (tool == QLatin1String("pdftotext")) args << QStringLiteral("-");
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

reports::ReportExportData exportOf(QList<reports::ReportExportTable> tables, reports::ReportType type) {
    reports::ReportExportData data;
    data.title = QStringLiteral("Finansije");
    data.locationName = QStringLiteral("Salon Ruža");
    data.key = {base::BusinessPath::parse(QStringLiteral("business_sarajevo/salon_r")), type,
                QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")};
    data.tables = std::move(tables);
    return data;
}

SeededWeek::SeededWeek() : m_cloud(std::make_unique<testsupport::TestCloud>()) {
    m_cloud->seedAll(testsupport::ReportSeed::smallWeek());
    testsupport::addOwner(*m_cloud, testsupport::kOwner,
                          {testsupport::accessEntry(testsupport::ReportSeed::kBusiness, QStringLiteral("owner"))});
    m_ctx = std::make_unique<testsupport::TestContext>(*m_cloud);
    m_signedIn = m_ctx->signIn(testsupport::kOwner);
}

// The context was built on a reference to the cloud, so it goes first. The destructor is defined
// here because the header only forward declares both types, and unique_ptr needs them complete to
// delete them.
SeededWeek::~SeededWeek() {
    m_ctx.reset();
    m_cloud.reset();
}

reports::ReportKey SeededWeek::keyOf(reports::ReportType type, const QString &start, const QString &end) {
    return {base::BusinessPath::parse(QStringLiteral("business_sarajevo/salon_r")), type, start, end};
}

QVariantMap SeededWeek::run(const reports::ReportKey &key, const QStringList &sections,
                            const std::optional<QStringList> &months) {
    auto &controller = m_ctx->context().get<reports::ReportsController>();
    return testsupport::await(controller.runReport(key, sections, months), 20000);
}

}  // namespace exporttest
