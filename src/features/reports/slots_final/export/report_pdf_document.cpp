/*
 * Turns the tables of an export into the bytes of an A4 landscape PDF. render() registers both
 * fonts, sets up the writer, has Layout place every row and text on pages held in memory, and then
 * paints those pages one by one. The writer is also the paint device for measuring, so layout and
 * painting share the same units. Layout must be finished before painting starts, because each foot
 * prints the total number of pages. A font that cannot be loaded, or a PDF that cannot be begun,
 * extended or ended, is reported as base::AppError.
 */
#include "features/reports/slots_final/export/report_pdf_document.h"

#include "features/reports/slots_final/export/report_file_builder.h"
#include "shared/base/app_error.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QXmlStreamWriter>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextLayout>

#include <cmath>

namespace reports::detail {

namespace {

const QString kNoData = QStringLiteral("Nema podataka za odabrani period.");
const QString kCancellationsNote =
    QStringLiteral("Vrijednost otkazanih termina nije ostvareni prihod. Nedolasci su uključeni u ukupni zbir.");
const QString kAuthor = QStringLiteral("Zentavo");
// The file's own look (the same in a light and a dark desk).
const QColor kHeaderFill(QStringLiteral("#234E52"));
const QColor kZebraFill(QStringLiteral("#F1F5F5"));
const QColor kBorder(QStringLiteral("#E0E0E0"));
constexpr int kResolution = 720;  // device units per inch: ten per point, fine enough for metrics

// The family of a TrueType file given as bytes, registered once per process (the font database
// may be used from any thread).
QString familyOf(const QByteArray &ttf) {
    // Guards the map below, since render() may run on several threads at once.
    static QMutex mutex;
    static QHash<QByteArray, QString> families;
    // The hash of the bytes is the key, so the same font passed in another array finds its entry
    // and is not registered again.
    const QByteArray key = QCryptographicHash::hash(ttf, QCryptographicHash::Sha256);
    // Held through the registration as well, so two threads bringing the same new font cannot both
    // register it.
    QMutexLocker lock(&mutex);
    const auto found = families.constFind(key);
    if (found != families.constEnd()) return *found;
    // Empty bytes get the id -1, which is also Qt's result for a failed load, so both end in the
    // same error. Failures are not stored, and a later call with the same bytes tries again.
    const int id = ttf.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(ttf);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty()) throw base::AppError(QStringLiteral("The PDF font could not be loaded."));
    families.insert(key, names.first());
    return names.first();
}

// Builds the XMP packet: one RDF description with title, creator, tool and creation date between
// two xpacket instructions. writeEndElement() closes whatever was opened last, so an element added
// here needs its own closing call in the right place.
QByteArray xmpMetadata(const QString &title, const QDateTime &created) {
    QByteArray bytes;
    QXmlStreamWriter x(&bytes);
    const QString rdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
    const QString xmp = QStringLiteral("http://ns.adobe.com/xap/1.0/");
    x.writeProcessingInstruction(QStringLiteral("xpacket"),
                                 QStringLiteral("begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\""));
    x.writeStartElement(QStringLiteral("adobe:ns:meta/"), QStringLiteral("xmpmeta"));
    x.writeNamespace(QStringLiteral("adobe:ns:meta/"), QStringLiteral("x"));
    // Declaring the prefixes on the root lets the elements inside share them; for an undeclared
    // namespace the writer makes up a prefix of its own.
    x.writeNamespace(rdf, QStringLiteral("rdf"));
    x.writeNamespace(dc, QStringLiteral("dc"));
    x.writeNamespace(xmp, QStringLiteral("xmp"));
    x.writeStartElement(rdf, QStringLiteral("RDF"));
    x.writeStartElement(rdf, QStringLiteral("Description"));
    x.writeAttribute(rdf, QStringLiteral("about"), QString());
    x.writeStartElement(dc, QStringLiteral("title"));
    // XMP keeps a title as a list of language alternatives, so the single title goes in as the
    // x-default entry.
    x.writeStartElement(rdf, QStringLiteral("Alt"));
    x.writeStartElement(rdf, QStringLiteral("li"));
    x.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("x-default"));
    x.writeCharacters(escape(title));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(dc, QStringLiteral("creator"));
    // The creator is an ordered list in XMP, so even one name needs the Seq around it.
    x.writeStartElement(rdf, QStringLiteral("Seq"));
    x.writeTextElement(rdf, QStringLiteral("li"), kAuthor);
    x.writeEndElement();
    x.writeEndElement();
    x.writeTextElement(xmp, QStringLiteral("CreatorTool"), kAuthor);
    x.writeTextElement(xmp, QStringLiteral("CreateDate"), created.toString(Qt::ISODate));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"w\""));
    return bytes;
}

// A font with its metrics in device units, measured once in style() so that wrapping, row heights
// and painting work with the same numbers.
struct TextStyle {
    QFont font;
    qreal lineHeight = 0;
    qreal ascent = 0;
};

// One row of a table on a page: the lines of each of its cells.
struct PlacedRow {
    QList<QStringList> cells;
    // Top of the row, measured from the top of the page body area. measureRow() leaves it at 0;
    // addSection() sets it once the page is known.
    qreal y = 0;
    qreal height = 0;
    bool header = false;
    bool zebra = false;
};

struct PlacedText {
    QStringList lines;
    // Points to a style member of the Layout that made the page, so that Layout must outlive its
    // pages.
    const TextStyle *style = nullptr;
    qreal y = 0;
};

struct Page {
    QList<PlacedText> texts;
    QList<PlacedRow> rows;
};

// Places content from top to bottom, then paints it. m_y is the cursor: newPage() sets it back to
// m_bodyTop, and addText() and addSection() move it down. The constructor has to measure the
// styles before it sets the body limits, which are made of their line heights.
class Layout {
public:
    Layout(const ReportExportData &data, QPaintDevice *device, const QString &regular, const QString &bold, QSizeF body)
        : m_data(data), m_device(device), m_width(body.width()), m_height(body.height()) {
        m_headTitle = style(bold, 18, true);
        m_headRange = style(regular, 10, false);
        m_small = style(regular, 9, false);
        m_sectionTitle = style(bold, 13, true);
        m_noData = style(regular, 10, false);
        m_cell = style(regular, 9, false);
        m_headerCell = style(bold, 9, true);
        // Room for the three head lines that paint() draws, plus a gap of 14 points. Another head
        // line there needs its height added here, or it would run into the body.
        m_bodyTop = m_headTitle.lineHeight + m_headRange.lineHeight + m_small.lineHeight + pt(14);
        m_bodyBottom = m_height - m_small.lineHeight - pt(8);
    }

    // Converts points to device units: pt(14) is 14 * 720 / 72 = 140.
    static qreal pt(qreal points) { return points * kResolution / 72.0; }

    // Lays out the sections of each table in order. Pages are appended to m_pages, so a second
    // call on the same object would add the whole report again.
    QList<Page> pages() {
        for (const ReportExportTable &table : m_data.tables)
            for (const PdfSection &section : pdfSections(table)) addSection(table, section);
        return m_pages;
    }

    // Draws one finished page without wrapping or moving anything. The index counts from 0, so
    // index 2 of 12 pages gets the foot "3 / 12".
    void paint(QPainter &p, const QList<Page> &pages, int index) const {
        const Page &page = pages[index];
        // Page head.
        qreal y = 0;
        drawLine(p, m_headTitle, 0, y, QStringLiteral("Zentavo | ") + m_data.title);
        y += m_headTitle.lineHeight;
        drawLine(p, m_headRange, 0, y, m_data.range() + QStringLiteral("   |   ") + m_data.timezone);
        y += m_headRange.lineHeight;
        drawLine(p, m_small, 0, y, QStringLiteral("Poslovnica: ") + m_data.locationName);
        // Foot: "n / N", right-aligned.
        const QString foot = QStringLiteral("%1 / %2").arg(index + 1).arg(pages.size());
        const qreal footWidth = QFontMetricsF(m_small.font, m_device).horizontalAdvance(foot);
        drawLine(p, m_small, m_width - footWidth, m_height - m_small.lineHeight, foot);

        for (const PlacedText &text : page.texts)
            for (int i = 0; i < text.lines.size(); ++i)
                drawLine(p, *text.style, 0, text.y + i * text.style->lineHeight, text.lines[i]);

        for (const PlacedRow &row : page.rows) {
            // Must match the column width in measureRow(), which wrapped the text for it. The qMax
            // keeps a row without cells from dividing by zero.
            const qreal colWidth = m_width / qMax<qsizetype>(1, row.cells.size());
            const TextStyle &st = row.header ? m_headerCell : m_cell;
            for (int c = 0; c < row.cells.size(); ++c) {
                const QRectF cell(c * colWidth, row.y, colWidth, row.height);
                if (row.header) p.fillRect(cell, kHeaderFill);
                else if (row.zebra) p.fillRect(cell, kZebraFill);
                p.setPen(QPen(kBorder, pt(0.4)));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell);
                p.setPen(row.header ? QColor(Qt::white) : QColor(Qt::black));
                const QStringList &lines = row.cells[c];
                // Header text is centred in the row's height: in a row three lines high, a cell of
                // one line starts one line lower than the longest cell. Other cells start 5 points
                // down, half of the 10 that measureRow() adds.
                const qreal textTop =
                    row.header ? row.y + (row.height - lines.size() * st.lineHeight) / 2 : row.y + pt(5);
                const QFontMetricsF fm(st.font, m_device);
                for (int i = 0; i < lines.size(); ++i) {
                    qreal x = cell.left() + pt(6);
                    if (row.header) x = cell.left() + (colWidth - fm.horizontalAdvance(lines[i])) / 2;
                    p.setFont(st.font);
                    p.drawText(QPointF(x, textTop + i * st.lineHeight + st.ascent), lines[i]);
                }
            }
        }
    }

private:
    TextStyle style(const QString &family, qreal points, bool bold) const {
        TextStyle s;
        s.font = QFont(family);
        s.font.setPointSizeF(points);
        s.font.setWeight(bold ? QFont::Bold : QFont::Normal);
        // Without hinting, glyphs are not fitted to a pixel grid, which suits a page that is
        // scaled for screen and print.
        s.font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF fm(s.font, m_device);
        s.lineHeight = fm.lineSpacing();
        s.ascent = fm.ascent();
        return s;
    }

    void drawLine(QPainter &p, const TextStyle &st, qreal x, qreal top, const QString &text) const {
        p.setFont(st.font);
        p.setPen(QColor(Qt::black));
        // drawText() takes the baseline, so the ascent is added to the top of the line.
        p.drawText(QPointF(x, top + st.ascent), text);
    }

    // The text broken into lines that fit `width`; at most `maxLines` (the last one then ends
    // with an ellipsis).
    QStringList wrap(const QString &text, const TextStyle &st, qreal width, int maxLines = -1) const {
        const QFontMetricsF fm(st.font, m_device);
        QStringList lines;
        // Line breaks in the text are kept, as each paragraph is wrapped by itself. An empty text
        // still gives one empty line.
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        for (const QString &paragraph : paragraphs) {
            if (fm.horizontalAdvance(paragraph) <= width) {
                lines << paragraph;
                continue;
            }
            QTextLayout layout(paragraph, st.font, m_device);
            QTextOption option;
            // Breaks between words where it can, and inside a word that is wider than the line, so
            // long unbroken text stays in its cell.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                lines << paragraph.mid(line.textStart(), line.textLength());
            }
            layout.endLayout();
        }
        if (maxLines >= 0 && lines.size() > maxLines) {
            // Cut where the page ends: the last line that fits says that more followed.
            const QString ellipsis(QChar(0x2026));
            const QString rest = lines.mid(maxLines - 1).join(QLatin1Char(' '));
            lines = lines.mid(0, maxLines - 1);
            QString last = fm.elidedText(rest, Qt::ElideRight, width);
            // elidedText() returns a text that fits unchanged, so the ellipsis is added by hand to
            // show the cut.
            if (!last.endsWith(ellipsis)) last += ellipsis;
            lines << last;
        }
        return lines;
    }

    // Wraps each cell for an equal share of the width and takes the height from the cell with the
    // most lines. A maxHeight of 0 or less means no limit. The caller sets y and zebra.
    PlacedRow measureRow(const QStringList &texts, bool header, qreal maxHeight) const {
        const TextStyle &st = header ? m_headerCell : m_cell;
        const qreal colWidth = m_width / qMax<qsizetype>(1, texts.size());
        const qreal textWidth = qMax<qreal>(pt(1), colWidth - pt(12));
        // With a maxHeight of 100 points and lines of 11 points, floor(90 / 11) = 8 lines are
        // allowed. One line is kept in any case, so a row can be higher than a very small
        // maxHeight.
        const int maxLines = maxHeight > 0 ? qMax(1, int(std::floor((maxHeight - pt(10)) / st.lineHeight))) : -1;
        PlacedRow row;
        row.header = header;
        int most = 1;
        for (const QString &text : texts) {
            row.cells << wrap(text, st, textWidth, maxLines);
            most = qMax(most, int(row.cells.last().size()));
        }
        row.height = most * st.lineHeight + pt(10);
        return row;
    }

    void newPage() {
        m_pages.append(Page());
        m_y = m_bodyTop;
    }

    // Needs an existing page, which addSection() provides. A text that does not fit moves as a
    // whole to a new page, unless it is already at the top of the body, where a new page would
    // give no more room.
    void addText(const QString &text, const TextStyle &st) {
        QStringList lines = wrap(text, st, m_width);
        const qreal height = lines.size() * st.lineHeight;
        if (m_y + height > m_bodyBottom && m_y > m_bodyTop) newPage();
        m_pages.last().texts.append({lines, &st, m_y});
        m_y += height;
    }

    // Starts each section on a page of its own. When the rows run on to further pages, the header
    // row is repeated there but the title is not.
    void addSection(const ReportExportTable &table, const PdfSection &section) {
        newPage();
        addText(table.title, m_sectionTitle);
        m_y += pt(8);
        if (section.rowCount == 0) {
            addText(kNoData, m_noData);
        } else {
            QStringList headers;
            for (int c : section.columns) headers << table.headers.value(c);
            // The header may take at most about half of the body, which leaves room for rows below
            // it on every page.
            PlacedRow header = measureRow(headers, true, (m_bodyBottom - m_bodyTop) / 2);
            const qreal rowLimit = m_bodyBottom - m_bodyTop - header.height;
            // y is set before the header is copied into the page, so each page keeps its own
            // position for it.
            auto placeHeader = [&] {
                header.y = m_y;
                m_pages.last().rows.append(header);
                m_y += header.height;
            };
            placeHeader();
            for (int i = 0; i < section.rowCount; ++i) {
                const ReportExportRow &source = table.rows[section.firstRow + i];
                QStringList texts;
                for (int c : section.columns) texts << escape(pdfCellText(source.value(c)));
                PlacedRow row = measureRow(texts, false, -1);
                // With a body of 400 and a header of 40, rowLimit is 360. A row of 300 that does
                // not fit moves whole to the next page. A row of 500 is cut here if 200 are left,
                // since 200 >= 180; with only 100 left it moves on and is cut to 360.
                if (m_y + row.height > m_bodyBottom) {
                    const qreal here = m_bodyBottom - m_y;
                    if (row.height > rowLimit && here >= rowLimit / 2) {
                        // Taller than any page: cut here rather than leave this page's rest empty.
                        row = measureRow(texts, false, here);
                    } else {
                        newPage();
                        placeHeader();
                        if (row.height > rowLimit) row = measureRow(texts, false, rowLimit);
                    }
                }
                row.y = m_y;
                // Counts rows of the section, not of the page, so the stripes carry on across a
                // page break.
                row.zebra = i % 2 == 1;
                m_pages.last().rows.append(row);
                m_y += row.height;
            }
        }
        // Also reached when the section has no rows, so the note then follows the no-data line.
        if (m_data.key.type == ReportType::cancellations) {
            m_y += pt(8);
            addText(kCancellationsNote, m_small);
        }
    }

    const ReportExportData &m_data;
    QPaintDevice *m_device;
    qreal m_width;
    qreal m_height;
    TextStyle m_headTitle, m_headRange, m_small, m_sectionTitle, m_noData, m_cell, m_headerCell;
    qreal m_bodyTop = 0;
    qreal m_bodyBottom = 0;
    qreal m_y = 0;
    QList<Page> m_pages;
};

}  // namespace

// The font bytes are taken over, but the export data is held by reference and must outlive this
// object.
ReportPdfDocument::ReportPdfDocument(const ReportExportData &data, QByteArray regularTtf, QByteArray boldTtf)
    : m_data(data), m_regularTtf(std::move(regularTtf)), m_boldTtf(std::move(boldTtf)) {}

QByteArray ReportPdfDocument::render() {
    const QString regular = familyOf(m_regularTtf);
    const QString bold = familyOf(m_boldTtf);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Comes before the fonts are measured, because their metrics depend on the writer's
    // resolution.
    writer.setResolution(kResolution);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(30, 30, 30, 30), QPageLayout::Point));
    writer.setTitle(m_data.title);
    writer.setCreator(kAuthor);
    writer.setDocumentXmpMetadata(xmpMetadata(m_data.title, QDateTime::currentDateTime()));

    // A4 landscape is about 842 by 595 points; less 30 on each side this leaves 782 by 535, or
    // about 7820 by 5350 units. Only the size is used, since the painter's origin already lies
    // inside the margins.
    const QRectF body = writer.pageLayout().paintRectPixels(kResolution);
    Layout layout(m_data, &writer, regular, bold, body.size());
    const QList<Page> pages = layout.pages();

    QPainter painter;
    if (!painter.begin(&writer)) throw base::AppError(QStringLiteral("The PDF could not be started."));
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < pages.size(); ++i) {
        // begin() has already opened the first page, so pages are added from the second one on.
        if (i > 0 && !writer.newPage()) throw base::AppError(QStringLiteral("The PDF could not add a page."));
        layout.paint(painter, pages, i);
    }
    // Ending the painter completes the PDF, so the buffer must not be read before this.
    if (!painter.end()) throw base::AppError(QStringLiteral("The PDF could not be finished."));
    return buffer.data();
}

}  // namespace reports::detail
