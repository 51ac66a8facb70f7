/*
 * Turns report tables into the bytes of a spreadsheet workbook and hands PDF rendering to
 * ReportPdfDocument. For a workbook, small functions each write one XML part through Part, Sheet
 * writes the part of one table, and ZipWriter packs them into an archive held in memory. The parts
 * refer to one another by path, relationship id and style index, so a change to one of these must
 * be made wherever it is repeated. The detail functions settle column letters, sheet names, cell
 * texts and PDF sections.
 */
#include "features/reports/slots_final/export/report_file_builder.h"

#include "features/reports/slots_final/export/report_pdf_document.h"
#include "shared/base/app_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QXmlStreamWriter>

#include <minizip/zip.h>

#include <cmath>
#include <cstring>

namespace reports {

namespace {

const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// Serves twice: as the namespace behind the r prefix, and as the stem of the relationship types,
// which append "/worksheet", "/styles" or "/officeDocument".
const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kPackageRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kNoData = QStringLiteral("Nema podataka za odabrani period.");

// --- the zip archive, written into memory through minizip's I/O callbacks -----------------------

struct MemoryFile {
    QByteArray bytes;
    // Offset of the next read or write. After a seek it may lie past the end: a read there gives
    // nothing, a write first extends the bytes.
    qint64 pos = 0;
};

// The opaque pointer is ZipWriter's MemoryFile; returning it makes it the stream that the other
// callbacks receive. The file name is ignored.
voidpf ZCALLBACK memOpen(voidpf opaque, const void *, int) { return opaque; }

uLong ZCALLBACK memRead(voidpf, voidpf stream, void *buf, uLong size) {
    auto *f = static_cast<MemoryFile *>(stream);
    // Clamped to what is left: with 10 bytes and pos 8, a request for 5 copies 2. A pos past the
    // end gives a negative remainder, which becomes 0.
    const qint64 n = qBound<qint64>(0, f->bytes.size() - f->pos, qint64(size));
    if (n > 0) std::memcpy(buf, f->bytes.constData() + f->pos, size_t(n));
    f->pos += n;
    return uLong(n);
}

uLong ZCALLBACK memWrite(voidpf, voidpf stream, const void *buf, uLong size) {
    auto *f = static_cast<MemoryFile *>(stream);
    const qint64 end = f->pos + qint64(size);
    // Grows only when the write passes the end, because minizip also seeks back to fill in an
    // entry's header once its sizes are known. With 10 bytes and pos 8, writing 5 leaves 13 bytes;
    // writing 2 leaves 10.
    if (end > f->bytes.size()) f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->pos, buf, size);
    f->pos = end;
    return size;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<MemoryFile *>(stream)->pos); }

// An unknown origin or a target before the start returns -1 and leaves pos as it was; a target
// past the end is accepted.
long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto *f = static_cast<MemoryFile *>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = f->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = f->bytes.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    const qint64 to = base + qint64(offset);
    if (to < 0) return -1;
    f->pos = to;
    return 0;
}

// Nothing is released here: the MemoryFile belongs to ZipWriter, which still reads its bytes after
// the archive is closed.
int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf) { return 0; }

// Packs named entries into a zip archive in memory. Call add() for each entry, then finish() once;
// the handle is gone after that, so no add() may follow.
class ZipWriter {
public:
    ZipWriter() {
        m_funcs.zopen64_file = memOpen;
        m_funcs.zread_file = memRead;
        m_funcs.zwrite_file = memWrite;
        m_funcs.ztell64_file = memTell;
        m_funcs.zseek64_file = memSeek;
        m_funcs.zclose_file = memClose;
        m_funcs.zerror_file = memError;
        // minizip keeps this address for as long as the archive is open, so the object must not be
        // copied or moved to another place.
        m_funcs.opaque = &m_file;
        m_zip = zipOpen2_64("memory.xlsx", APPEND_STATUS_CREATE, nullptr, &m_funcs);
        if (!m_zip) fail(QStringLiteral("open"));
    }
    // Closes the archive when finish() was not reached, for example because add() threw. The
    // result is dropped, as a destructor must not throw.
    ~ZipWriter() {
        if (m_zip) zipClose(m_zip, nullptr);
    }
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void add(const QString &name, const QByteArray &content) {
        zip_fileinfo info{};
        const QDateTime now = QDateTime::currentDateTime();
        info.tmz_date.tm_year = uInt(now.date().year());
        // minizip counts months from 0, as struct tm does, while QDate counts from 1: December is
        // 12 - 1 = 11.
        info.tmz_date.tm_mon = uInt(now.date().month() - 1);
        info.tmz_date.tm_mday = uInt(now.date().day());
        info.tmz_date.tm_hour = uInt(now.time().hour());
        info.tmz_date.tm_min = uInt(now.time().minute());
        info.tmz_date.tm_sec = uInt(now.time().second());
        const QByteArray entry = name.toUtf8();
        if (zipOpenNewFileInZip64(m_zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            fail(name);
        const int written = zipWriteInFileInZip(m_zip, content.constData(), unsigned(content.size()));
        // The entry is closed even when the write failed; both results are checked afterwards.
        const int closed = zipCloseFileInZip(m_zip);
        if (written != ZIP_OK || closed != ZIP_OK) fail(name);
    }

    // The bytes form a readable archive only after zipClose, which appends the central directory.
    QByteArray finish() {
        const int rc = zipClose(m_zip, nullptr);
        // Cleared before the result is checked: zipClose gives up the handle even when it reports
        // an error, and the destructor would otherwise close it a second time.
        m_zip = nullptr;
        if (rc != ZIP_OK) fail(QStringLiteral("close"));
        return m_file.bytes;
    }

private:
    [[noreturn]] static void fail(const QString &what) {
        throw base::AppError(QStringLiteral("Spreadsheet packing failed (%1).").arg(what));
    }

    MemoryFile m_file;
    zlib_filefunc64_def m_funcs{};
    zipFile m_zip = nullptr;
};

// --- XML parts -----------------------------------------------------------------------------

class Part {
public:
    Part() : m_xml(&m_bytes) {
        m_xml.setAutoFormatting(false);
        m_xml.writeStartDocument(QStringLiteral("1.0"), true);
    }
    QXmlStreamWriter &xml() { return m_xml; }
    // Closes the elements still open and ends the document, so it comes after the last write and
    // is called once.
    QByteArray finish() {
        m_xml.writeEndDocument();
        return m_bytes;
    }

private:
    // Declared before m_xml, so that it exists before the writer that fills it and is destroyed
    // after it.
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
};

// QXmlStreamWriter holds an empty element's tag open until something else is written, which is why
// the attributes can follow it and no end call is needed.
void element(QXmlStreamWriter &xml, const QString &name, const QList<QPair<QString, QString>> &attributes) {
    xml.writeEmptyElement(name);
    for (const auto &[key, value] : attributes) xml.writeAttribute(key, value);
}

// Declares the type of the package's parts: by extension for relationship files and plain XML, by
// path for the workbook, the styles and the sheets. With 2 sheets the loop names sheet1.xml and
// sheet2.xml, the same paths that xlsx() packs.
QByteArray contentTypes(int sheets) {
    Part part;
    QXmlStreamWriter &x = part.xml();
    x.writeStartElement(QStringLiteral("Types"));
    x.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
    element(
        x, QStringLiteral("Default"),
        {{QStringLiteral("Extension"), QStringLiteral("rels")},
         {QStringLiteral("ContentType"), QStringLiteral("application/vnd.openxmlformats-package.relationships+xml")}});
    element(x, QStringLiteral("Default"),
            {{QStringLiteral("Extension"), QStringLiteral("xml")},
             {QStringLiteral("ContentType"), QStringLiteral("application/xml")}});
    element(x, QStringLiteral("Override"),
            {{QStringLiteral("PartName"), QStringLiteral("/xl/workbook.xml")},
             {QStringLiteral("ContentType"),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")}});
    element(x, QStringLiteral("Override"),
            {{QStringLiteral("PartName"), QStringLiteral("/xl/styles.xml")},
             {QStringLiteral("ContentType"),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml")}});
    for (int n = 1; n <= sheets; ++n)
        element(x, QStringLiteral("Override"),
                {{QStringLiteral("PartName"), QStringLiteral("/xl/worksheets/sheet%1.xml").arg(n)},
                 {QStringLiteral("ContentType"),
                  QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml")}});
    x.writeEndElement();
    return part.finish();
}

// The way into the package: a reader starts at this part and follows its one relationship to the
// workbook.
QByteArray packageRels() {
    Part part;
    QXmlStreamWriter &x = part.xml();
    x.writeStartElement(QStringLiteral("Relationships"));
    x.writeDefaultNamespace(kPackageRelNs);
    element(x, QStringLiteral("Relationship"),
            {{QStringLiteral("Id"), QStringLiteral("rId1")},
             {QStringLiteral("Type"), kRelNs + QStringLiteral("/officeDocument")},
             {QStringLiteral("Target"), QStringLiteral("xl/workbook.xml")}});
    x.writeEndElement();
    return part.finish();
}

// Lists the sheets in tab order. Sheet i gets sheetId i + 1 and the relationship id "rId" with the
// same number, which workbookRels() must resolve.
QByteArray workbook(const QStringList &names) {
    Part part;
    QXmlStreamWriter &x = part.xml();
    x.writeStartElement(QStringLiteral("workbook"));
    x.writeDefaultNamespace(kMainNs);
    // Binds the prefix r, so that the id attribute written below with this namespace comes out as
    // r:id.
    x.writeNamespace(kRelNs, QStringLiteral("r"));
    x.writeStartElement(QStringLiteral("sheets"));
    for (int i = 0; i < names.size(); ++i) {
        x.writeEmptyElement(QStringLiteral("sheet"));
        x.writeAttribute(QStringLiteral("name"), names[i]);
        x.writeAttribute(QStringLiteral("sheetId"), QString::number(i + 1));
        x.writeAttribute(kRelNs, QStringLiteral("id"), QStringLiteral("rId%1").arg(i + 1));
    }
    x.writeEndElement();
    x.writeEndElement();
    return part.finish();
}

// Resolves the ids given out by workbook(): rId2 leads to worksheets/sheet2.xml. Targets are
// relative to xl/, the folder of the workbook part.
QByteArray workbookRels(int sheets) {
    Part part;
    QXmlStreamWriter &x = part.xml();
    x.writeStartElement(QStringLiteral("Relationships"));
    x.writeDefaultNamespace(kPackageRelNs);
    for (int n = 1; n <= sheets; ++n)
        element(x, QStringLiteral("Relationship"),
                {{QStringLiteral("Id"), QStringLiteral("rId%1").arg(n)},
                 {QStringLiteral("Type"), kRelNs + QStringLiteral("/worksheet")},
                 {QStringLiteral("Target"), QStringLiteral("worksheets/sheet%1.xml").arg(n)}});
    // This id has another form than rId1, rId2 and so on, so it cannot collide with a sheet's,
    // however many there are.
    element(x, QStringLiteral("Relationship"),
            {{QStringLiteral("Id"), QStringLiteral("styles")},
             {QStringLiteral("Type"), kRelNs + QStringLiteral("/styles")},
             {QStringLiteral("Target"), QStringLiteral("styles.xml")}});
    x.writeEndElement();
    return part.finish();
}

// The size is in points. The colour starts with its alpha, so FFFFFFFF is opaque white; an empty
// one leaves the colour element out.
void font(QXmlStreamWriter &x, int size, bool bold, const QString &argb = {}) {
    x.writeStartElement(QStringLiteral("font"));
    if (bold) x.writeEmptyElement(QStringLiteral("b"));
    element(x, QStringLiteral("sz"), {{QStringLiteral("val"), QString::number(size)}});
    if (!argb.isEmpty()) element(x, QStringLiteral("color"), {{QStringLiteral("rgb"), argb}});
    element(x, QStringLiteral("name"), {{QStringLiteral("val"), QStringLiteral("Calibri")}});
    x.writeEndElement();
}

void cellXf(QXmlStreamWriter &x, const QList<QPair<QString, QString>> &attributes, bool centredWrapped) {
    x.writeStartElement(QStringLiteral("xf"));
    for (const auto &[key, value] : attributes) x.writeAttribute(key, value);
    x.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
    if (centredWrapped) {
        // Has to be written before the alignment element: once a child is begun, the xf tag takes
        // no more attributes.
        x.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
        element(x, QStringLiteral("alignment"),
                {{QStringLiteral("vertical"), QStringLiteral("center")},
                 {QStringLiteral("wrapText"), QStringLiteral("1")}});
    }
    x.writeEndElement();
}

// Cells name a style by its position in cellXfs: 0 is wrapped body text and integers, 1 a bold
// title, 2 the white on colour header, 3 a real number. Fonts and fills are likewise referred to
// by position. Append new entries at the end, as inserting one shifts the numbers that Sheet
// passes, and raise the count attribute of the list.
QByteArray styles() {
    Part part;
    QXmlStreamWriter &x = part.xml();
    x.writeStartElement(QStringLiteral("styleSheet"));
    x.writeDefaultNamespace(kMainNs);

    x.writeStartElement(QStringLiteral("fonts"));
    x.writeAttribute(QStringLiteral("count"), QStringLiteral("3"));
    font(x, 11, false);
    font(x, 14, true);
    font(x, 11, true, QStringLiteral("FFFFFFFF"));
    x.writeEndElement();

    x.writeStartElement(QStringLiteral("fills"));
    x.writeAttribute(QStringLiteral("count"), QStringLiteral("3"));
    // Spreadsheet programs reserve fills 0 and 1 for these two patterns, so the header's own
    // colour has to be fill 2.
    for (const QString &pattern : {QStringLiteral("none"), QStringLiteral("gray125")}) {
        x.writeStartElement(QStringLiteral("fill"));
        element(x, QStringLiteral("patternFill"), {{QStringLiteral("patternType"), pattern}});
        x.writeEndElement();
    }
    x.writeStartElement(QStringLiteral("fill"));
    x.writeStartElement(QStringLiteral("patternFill"));
    x.writeAttribute(QStringLiteral("patternType"), QStringLiteral("solid"));
    // A solid pattern is painted in its foreground colour, so this is the one that shows behind
    // the headers.
    element(x, QStringLiteral("fgColor"), {{QStringLiteral("rgb"), QStringLiteral("FF234E52")}});
    element(x, QStringLiteral("bgColor"), {{QStringLiteral("indexed"), QStringLiteral("64")}});
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();

    x.writeStartElement(QStringLiteral("borders"));
    x.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    x.writeStartElement(QStringLiteral("border"));
    for (const char *side : {"left", "right", "top", "bottom", "diagonal"})
        x.writeEmptyElement(QString::fromLatin1(side));
    x.writeEndElement();
    x.writeEndElement();

    x.writeStartElement(QStringLiteral("cellStyleXfs"));
    x.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    element(x, QStringLiteral("xf"),
            {{QStringLiteral("numFmtId"), QStringLiteral("0")},
             {QStringLiteral("fontId"), QStringLiteral("0")},
             {QStringLiteral("fillId"), QStringLiteral("0")},
             {QStringLiteral("borderId"), QStringLiteral("0")}});
    x.writeEndElement();

    x.writeStartElement(QStringLiteral("cellXfs"));
    x.writeAttribute(QStringLiteral("count"), QStringLiteral("4"));
    cellXf(x,
           {{QStringLiteral("numFmtId"), QStringLiteral("0")},
            {QStringLiteral("fontId"), QStringLiteral("0")},
            {QStringLiteral("fillId"), QStringLiteral("0")},
            {QStringLiteral("borderId"), QStringLiteral("0")}},
           true);
    cellXf(x,
           {{QStringLiteral("numFmtId"), QStringLiteral("0")},
            {QStringLiteral("fontId"), QStringLiteral("1")},
            {QStringLiteral("fillId"), QStringLiteral("0")},
            {QStringLiteral("borderId"), QStringLiteral("0")},
            {QStringLiteral("applyFont"), QStringLiteral("1")}},
           false);
    cellXf(x,
           {{QStringLiteral("numFmtId"), QStringLiteral("0")},
            {QStringLiteral("fontId"), QStringLiteral("2")},
            {QStringLiteral("fillId"), QStringLiteral("2")},
            {QStringLiteral("borderId"), QStringLiteral("0")},
            {QStringLiteral("applyFont"), QStringLiteral("1")},
            {QStringLiteral("applyFill"), QStringLiteral("1")}},
           true);
    // Number format 4 is built in, with grouped thousands and two decimals, so 12 shows as 12.00
    // while the cell keeps its full value.
    cellXf(x,
           {{QStringLiteral("numFmtId"), QStringLiteral("4")},
            {QStringLiteral("fontId"), QStringLiteral("0")},
            {QStringLiteral("fillId"), QStringLiteral("0")},
            {QStringLiteral("borderId"), QStringLiteral("0")},
            {QStringLiteral("applyNumberFormat"), QStringLiteral("1")}},
           false);
    x.writeEndElement();

    x.writeStartElement(QStringLiteral("cellStyles"));
    x.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    element(x, QStringLiteral("cellStyle"),
            {{QStringLiteral("name"), QStringLiteral("Normal")},
             {QStringLiteral("xfId"), QStringLiteral("0")},
             {QStringLiteral("builtinId"), QStringLiteral("0")}});
    x.writeEndElement();

    x.writeEndElement();
    return part.finish();
}

// --- one worksheet --------------------------------------------------------------------------

bool isWideColumn(int index, const QStringList &headers) {
    if (index == 0) return true;
    // A row may hold more cells than there are headers; a column beyond them counts as having an
    // empty header and stays narrow.
    const QString header = index < headers.size() ? headers[index] : QString();
    return header.contains(QStringLiteral("Email")) || header.contains(QStringLiteral("Klijent"));
}

bool isValueCell(const ReportExportCell &cell) {
    if (std::holds_alternative<qint64>(cell)) return true;
    // NaN and the infinities have no numeric form in a sheet, so they are written as text instead.
    if (const double *d = std::get_if<double>(&cell)) return std::isfinite(*d);
    return false;
}

int rowHeight(const QStringList &texts, const QStringList &headers) {
    // The least height of a row; one line of text needs only 16 + 8 = 24.
    int height = 30;
    for (int i = 0; i < texts.size(); ++i) {
        // Estimated characters per line, a little below the column widths of 32 and 23 set in
        // build(), so the two must change together. A text of 45 characters in a narrow column
        // takes (45 + 19) / 20 = 3 lines, hence a height of 16 * 3 + 8 = 56.
        const int perLine = isWideColumn(i, headers) ? 28 : 20;
        int lines = 0;
        for (const QString &piece : texts[i].split(QLatin1Char('\n'))) {
            const int n = int((piece.size() + perLine - 1) / perLine);
            // An empty piece between two line breaks still takes up a line, hence the lower bound
            // of 1.
            lines += qBound(1, n, 100);
        }
        // The tallest cell decides. Spreadsheet programs allow at most 409 points, reached here
        // from 26 lines on (16 * 26 + 8 = 424).
        height = qMax(height, qMin(16 * lines + 8, 409));
    }
    return height;
}

class Sheet {
public:
    // Only references are kept, so data and table must outlive the Sheet. It owns a single Part,
    // so build() can be called once.
    Sheet(const ReportExportData &data, const ReportExportTable &table) : m_data(data), m_table(table) {}

    // The worksheet schema fixes the order of these child elements (views, columns, rows, filter,
    // margins, page setup); a spreadsheet program may reject a sheet that has them in another
    // order.
    QByteArray build() {
        QXmlStreamWriter &x = m_part.xml();
        // Letters of the last header's column. Without headers it falls back to column A, so that
        // the filter's range stays well formed.
        const QString last = detail::column(int(qMax<qsizetype>(1, m_table.headers.size())) - 1);
        x.writeStartElement(QStringLiteral("worksheet"));
        x.writeDefaultNamespace(kMainNs);
        x.writeNamespace(kRelNs, QStringLiteral("r"));

        x.writeStartElement(QStringLiteral("sheetPr"));
        // Without this flag the fitToWidth and fitToHeight of the page setup below have no effect.
        element(x, QStringLiteral("pageSetUpPr"), {{QStringLiteral("fitToPage"), QStringLiteral("1")}});
        x.writeEndElement();

        x.writeStartElement(QStringLiteral("sheetViews"));
        x.writeStartElement(QStringLiteral("sheetView"));
        x.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
        // Freezes rows 1 to 6, so that the headers stay in view and scrolling starts at row 7, the
        // first data row.
        element(x, QStringLiteral("pane"),
                {{QStringLiteral("ySplit"), QStringLiteral("6")},
                 {QStringLiteral("topLeftCell"), QStringLiteral("A7")},
                 {QStringLiteral("activePane"), QStringLiteral("bottomLeft")},
                 {QStringLiteral("state"), QStringLiteral("frozen")}});
        x.writeEndElement();
        x.writeEndElement();

        // The cols element must not be empty, so it is left out when there are no headers.
        if (!m_table.headers.isEmpty()) {
            x.writeStartElement(QStringLiteral("cols"));
            for (int i = 0; i < m_table.headers.size(); ++i) {
                const QString n = QString::number(i + 1);
                element(x, QStringLiteral("col"),
                        {{QStringLiteral("min"), n},
                         {QStringLiteral("max"), n},
                         {QStringLiteral("width"),
                          isWideColumn(i, m_table.headers) ? QStringLiteral("32") : QStringLiteral("23")},
                         {QStringLiteral("customWidth"), QStringLiteral("1")}});
            }
            x.writeEndElement();
        }

        x.writeStartElement(QStringLiteral("sheetData"));
        // Six fixed rows stand above the data, with the headers in row 6. The frozen pane, the
        // filter's A6 and the first data row 7 rely on that count, so another row here means
        // changing them all.
        textRow(1, {m_data.title}, 1, 30);
        textRow(2, {QStringLiteral("Period"), m_data.range()}, 0, 30);
        textRow(3, {QStringLiteral("Vremenska zona"), m_data.timezone}, 0, 30);
        textRow(4, {QStringLiteral("Poslovnica"), m_data.locationName}, 0, 30);
        textRow(5, {m_table.title}, 1, 30);
        textRow(6, m_table.headers, 2, 34);
        // The message takes the place of the first data row; no filter is written in this case.
        if (m_table.rows.isEmpty()) {
            const QStringList noData{kNoData};
            textRow(7, noData, 0, rowHeight(noData, m_table.headers));
        }
        for (int r = 0; r < m_table.rows.size(); ++r) dataRow(7 + r, m_table.rows[r]);
        x.writeEndElement();

        // Covers the header row and the data: 4 headers and 10 rows give A6:D16.
        if (!m_table.rows.isEmpty())
            element(x, QStringLiteral("autoFilter"),
                    {{QStringLiteral("ref"), QStringLiteral("A6:%1%2").arg(last).arg(m_table.rows.size() + 6)}});
        if (m_table.headers.size() >= 2) {
            x.writeStartElement(QStringLiteral("mergeCells"));
            x.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
            element(x, QStringLiteral("mergeCell"),
                    {{QStringLiteral("ref"), QStringLiteral("A1:QStringLiteral(") + last + QStringLiteral(")1")}});
            element(x, QStringLiteral("mergeCell"),
                    {{QStringLiteral("ref"), QStringLiteral("A5:QStringLiteral(") + last + QStringLiteral(")5")}});
            x.writeEndElement();
        }
        element(x, QStringLiteral("pageMargins"),
                {{QStringLiteral("left"), QStringLiteral("0.4")},
                 {QStringLiteral("right"), QStringLiteral("0.4")},
                 {QStringLiteral("top"), QStringLiteral("0.5")},
                 {QStringLiteral("bottom"), QStringLiteral("0.5")},
                 {QStringLiteral("header"), QStringLiteral("0.2")},
                 {QStringLiteral("footer"), QStringLiteral("0.2")}});
        // Fits the sheet to one page in width; a height of 0 leaves the number of pages down free.
        element(x, QStringLiteral("pageSetup"),
                {{QStringLiteral("paperSize"), QStringLiteral("9")},
                 {QStringLiteral("orientation"), QStringLiteral("landscape")},
                 {QStringLiteral("fitToWidth"), QStringLiteral("1")},
                 {QStringLiteral("fitToHeight"), QStringLiteral("0")}});
        x.writeEndElement();
        return m_part.finish();
    }

private:
    // Leaves the row element open for its cells; the caller has to end it. customHeight makes the
    // program keep the given height rather than work out its own.
    void startRow(int number, int height) {
        QXmlStreamWriter &x = m_part.xml();
        x.writeStartElement(QStringLiteral("row"));
        x.writeAttribute(QStringLiteral("r"), QString::number(number));
        x.writeAttribute(QStringLiteral("ht"), QString::number(height));
        x.writeAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
    }

    // The text is stored in the cell itself (inlineStr), so the package needs no shared strings
    // part.
    void inlineCell(const QString &ref, int style, const QString &text) {
        QXmlStreamWriter &x = m_part.xml();
        x.writeStartElement(QStringLiteral("c"));
        x.writeAttribute(QStringLiteral("r"), ref);
        x.writeAttribute(QStringLiteral("s"), QString::number(style));
        x.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        x.writeStartElement(QStringLiteral("is"));
        x.writeStartElement(QStringLiteral("t"));
        // Keeps leading and trailing spaces, which a reader could otherwise drop.
        x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        // Covers the texts from textRow(), which arrive unfiltered. Those from dataRow() have been
        // through escape() already, and a second pass changes nothing.
        x.writeCharacters(detail::escape(text));
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement();
    }

    void textRow(int number, const QStringList &texts, int style, int height) {
        startRow(number, height);
        for (int i = 0; i < texts.size(); ++i) inlineCell(detail::column(i) + QString::number(number), style, texts[i]);
        m_part.xml().writeEndElement();
    }

    void dataRow(int number, const ReportExportRow &row) {
        QStringList texts;
        texts.reserve(row.size());
        // All texts are prepared first, because the row's height depends on them and belongs in
        // the start tag, ahead of the cells.
        for (const ReportExportCell &cell : row) texts << detail::escape(detail::cellText(cell));
        startRow(number, rowHeight(texts, m_table.headers));
        QXmlStreamWriter &x = m_part.xml();
        for (int i = 0; i < row.size(); ++i) {
            const QString ref = detail::column(i) + QString::number(number);
            // Texts, absent values and non-finite reals take this path; an absent value becomes a
            // cell with an empty text.
            if (!isValueCell(row[i])) {
                inlineCell(ref, 0, texts[i]);
                continue;
            }
            x.writeStartElement(QStringLiteral("c"));
            x.writeAttribute(QStringLiteral("r"), ref);
            // Only reals take the two-decimal style. An integer keeps style 0 and shows as 12, not
            // 12.00.
            x.writeAttribute(QStringLiteral("s"),
                             std::holds_alternative<double>(row[i]) ? QStringLiteral("3") : QStringLiteral("0"));
            x.writeTextElement(QStringLiteral("v"), texts[i]);
            x.writeEndElement();
        }
        x.writeEndElement();
    }

    const ReportExportData &m_data;
    const ReportExportTable &m_table;
    Part m_part;
};

bool isRemoved(const QString &text, qsizetype i) {
    const char16_t c = text[i].unicode();
    // XML 1.0 allows just three characters below 0x20: tab, line feed and carriage return.
    if (c < 0x20) return c != u'\t' && c != u'\n' && c != u'\r';
    if (c == 0xFFFE || c == 0xFFFF) return true;
    // A surrogate stays only beside its other half. The test looks at the original text, so both
    // halves of a pair are judged alike and dropping a neighbour cannot create a new pair.
    if (QChar::isHighSurrogate(c)) return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(c)) return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

}  // namespace

namespace detail {

QString column(int index) {
    QString letters;
    // Counts in base 26 without a zero digit, last letter first. Index 27 starts with n = 28: 27 %
    // 26 = 1 gives B, then n = 27 / 26 = 1 gives A, so the result is AB.
    for (int n = index + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString escape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!isRemoved(text, i)) out.append(text[i]);
    return out;
}

QStringList sheetNames(const QStringList &titles) {
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QStringList names;
    QSet<QString> taken;  // lower case: spreadsheet programs compare sheet names without case
    for (int i = 0; i < titles.size(); ++i) {
        // Needed here because workbook() writes the names as they are returned.
        QString name = escape(titles[i]);
        for (QChar &c : name)
            if (forbidden.contains(c)) c = QLatin1Char(' ');
        name = name.left(27);
        QString candidate = name;
        // The number starts at the title's own position and rises until the name is free: "Ukupno"
        // followed by "ukupno" gives "Ukupno" and "ukupno_2".
        for (int n = i + 1; taken.contains(candidate.toLower()); ++n) {
            const QString suffix = QStringLiteral("_%1").arg(n);
            // The limit is 31 characters in all. A name of 27 has room for "_100"; with "_1000" it
            // is cut to 26.
            candidate = name.left(31 - suffix.size()) + suffix;
        }
        taken.insert(candidate.toLower());
        names << candidate;
    }
    return names;
}

QString cellText(const ReportExportCell &cell) {
    if (const QString *s = std::get_if<QString>(&cell)) return *s;
    if (const qint64 *n = std::get_if<qint64>(&cell)) return QString::number(*n);
    if (const double *d = std::get_if<double>(&cell)) {
        // Returned before the ".0" step below, which would turn "nan" into "nan.0".
        if (!std::isfinite(*d)) return QString::number(*d);
        QString text = QString::number(*d, 'g', QLocale::FloatingPointShortest);
        // Marks a whole real as a real, so 12 becomes "12.0". A text with an exponent, such as
        // "1e+20", is left alone, as ".0" after it would not be a number.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
        return text;
    }
    return {};
}

QString pdfCellText(const ReportExportCell &cell) {
    // Only an absent value gets the dash; an empty text stays empty.
    if (std::holds_alternative<std::monostate>(cell)) return QStringLiteral("-");
    if (const double *d = std::get_if<double>(&cell)) return QString::number(*d, 'f', 2);
    return cellText(cell);
}

QList<PdfSection> pdfSections(const ReportExportTable &table) {
    const int count = int(table.headers.size());
    QList<QList<int>> groups;
    // Up to 8 columns fit in one group. A table without headers still gets a group, with no
    // columns in it.
    if (count <= 8) {
        QList<int> all;
        for (int i = 0; i < count; ++i) all << i;
        groups << all;
    } else {
        // Wider tables repeat columns 0 and 1 in each group, so that its rows can be told apart,
        // and add up to 5 more. With 12 headers the groups are 0, 1, 2 to 6 and 0, 1, 7 to 11.
        for (int start = 2; start < count; start += 5) {
            QList<int> group{0, 1};
            for (int i = start; i < qMin(count, start + 5); ++i) group << i;
            groups << group;
        }
    }
    QList<PdfSection> sections;
    const int rows = int(table.rows.size());
    for (const QList<int> &group : groups) {
        // An empty table still yields a section per group, with no rows.
        if (rows == 0) sections.append({group, 0, 0});
        // The row chunks of one group all come before the next group. 250 rows split into 100, 100
        // and 50, so two groups make 6 sections.
        for (int first = 0; first < rows; first += 100) sections.append({group, first, qMin(100, rows - first)});
    }
    return sections;
}

}  // namespace detail

// Expects at least one table, as a workbook needs a sheet; fromRaw keeps to that. Names and sheets
// follow the order of data.tables, which is what ties a tab's name to its content. If packing
// fails, the exception leaves through ZipWriter's destructor and no partial bytes are returned.
QByteArray ReportFileBuilder::xlsx(const ReportExportData &data) {
    QStringList titles;
    for (const ReportExportTable &table : data.tables) titles << table.title;
    const QStringList names = detail::sheetNames(titles);
    const int sheets = int(data.tables.size());

    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), contentTypes(sheets));
    zip.add(QStringLiteral("_rels/.rels"), packageRels());
    for (int n = 1; n <= sheets; ++n) {
        // A fresh Sheet for each table, since one can build only a single part.
        Sheet sheet(data, data.tables[n - 1]);
        zip.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), sheet.build());
    }
    zip.add(QStringLiteral("xl/workbook.xml"), workbook(names));
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels(sheets));
    zip.add(QStringLiteral("xl/styles.xml"), styles());
    return zip.finish();
}

QByteArray ReportFileBuilder::pdf(const ReportExportData &data, const QByteArray &regularTtf,
                                  const QByteArray &boldTtf) {
    // The document is local to the call, so two exports running at once do not share it.
    detail::ReportPdfDocument document(data, regularTtf, boldTtf);
    return document.render();
}

}  // namespace reports
