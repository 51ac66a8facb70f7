/*
 * Draws a whole table in one widget and maps mouse positions back to rows. Columns, rows and
 * heights are stored by the setters, and all geometry is worked out from them and the current
 * width when asked for, so nothing cached can go stale. bodyTop() is the shared origin: painting,
 * hit testing and the size hint count rows from it. Painting goes from the header lines to the
 * body, where the exposed rectangle decides which rows are drawn.
 */
#include "features/reports/slots_final/views/report_table_canvas.h"

#include "features/reports/reports_simple_ui.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>

namespace reports::detail {

namespace {

// Space kept free at the left and right of a cell's text: a column of 120 leaves 104 for it.
constexpr int kPad = 8;

// Raised and emphasised rows share one fill, so a difference between them has to come from the
// row's weight or accent.
QColor toneColour(TableRow::Tone tone, const ReportsSimpleUi &ui) {
    switch (tone) {
    case TableRow::Tone::normal: return ui.surface;
    case TableRow::Tone::raised:
    case TableRow::Tone::emphasised: return ui.raisedSurface;
    }
    return ui.surface;
}

// Up to `lines` lines of the text in the rectangle, the last cut with an ellipsis.
void drawCellText(QPainter &p, const QRect &r, const QString &text, Qt::Alignment align, int lines) {
    const QFontMetrics fm = p.fontMetrics();
    // A line separator in the text asks for a break, so such text goes through the layout even
    // when it would fit on one line.
    const bool breaks = text.contains(QChar(QChar::LineSeparator));
    if (lines <= 1 || (!breaks && fm.horizontalAdvance(text) <= r.width())) {
        p.drawText(r, int(align | Qt::AlignVCenter), fm.elidedText(text, Qt::ElideRight, r.width()));
        return;
    }
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    QStringList out;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the line's start and length are read, because setting it is
        // what decides where the line ends.
        line.setLineWidth(r.width());
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        // When text is left over after the last allowed line, that line is taken again from its
        // start to the end of the text and then cut. With two lines allowed and text that needs
        // three, the second shows its own words, and the ellipsis stands for the rest.
        if (i == lines - 1 && line.textStart() + line.textLength() < text.size())
            out.last() = fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, r.width());
    }
    layout.endLayout();
    // The block of lines is centred as a whole: two lines of 16 in a cell 40 high start 4 below
    // its top.
    const int h = fm.height() * int(out.size());
    int y = r.top() + (r.height() - h) / 2;
    for (const QString &line : out) {
        p.drawText(QRect(r.left(), y, r.width(), fm.height()), int(align | Qt::AlignVCenter), line);
        y += fm.height();
    }
}

}  // namespace

ReportTableCanvas::ReportTableCanvas(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void ReportTableCanvas::setColumns(const QList<TableColumn> &columns) {
    m_columns = columns;
    updateGeometry();
    update();
}

void ReportTableCanvas::setHeaderGroups(const QList<TableHeaderGroup> &groups, int height) {
    m_groups = groups;
    // Without groups the height passed in is ignored, so no empty band is left above the column
    // titles.
    m_groupHeight = groups.isEmpty() ? 0 : height;
    updateGeometry();
}

void ReportTableCanvas::setRows(const QList<TableRow> &rows) {
    m_rows = rows;
    updateGeometry();
    update();
}

QString ReportTableCanvas::cellText(int row, int column) const {
    // The row needs this check because it is indexed directly; a missing column is covered by
    // value(), which gives an empty text.
    if (row < 0 || row >= m_rows.size()) return {};
    return m_rows[row].cells.value(column);
}

QString ReportTableCanvas::headerText(int column) const { return m_columns.value(column).title; }

// Hiding the header removes the group line as well, and the rows then start at 0.
int ReportTableCanvas::bodyTop() const { return m_showHeader ? m_groupHeight + m_headerHeight : 0; }

QRect ReportTableCanvas::rowRect(int row) const {
    return QRect(0, bodyTop() + row * m_rowHeight, width(), m_rowHeight);
}

int ReportTableCanvas::rowAt(const QPoint &point) const {
    // Tested before the division, since integer division rounds towards zero: a point 5 above the
    // body would otherwise give -5 / 40 = 0, the first row.
    if (point.y() < bodyTop()) return -1;
    // With the body starting at 36 and rows of 40, y = 80 gives 44 / 40 = row 1. The row height
    // must not be 0 here.
    const int row = (point.y() - bodyTop()) / m_rowHeight;
    return row < m_rows.size() ? row : -1;
}

int ReportTableCanvas::minimumTableWidth() const {
    int w = 0;
    // A column without a fixed width asks for at least 60 per share, so one such column beside a
    // fixed 120 makes 180.
    for (const TableColumn &c : m_columns) w += c.width > 0 ? c.width : 60 * std::max(1, c.stretch);
    return w;
}

// Fixed columns get their width first, and the rest is divided by shares, where a stretch of 0
// counts as 1. With 100 left and stretches 1 and 2 the columns get 33 and 66; the odd pixel stays
// unused. If the fixed columns already fill the widget, the sharing ones get 0.
QList<int> ReportTableCanvas::columnWidths() const {
    int fixed = 0, shares = 0;
    for (const TableColumn &c : m_columns) {
        if (c.width > 0) fixed += c.width;
        else shares += std::max(1, c.stretch);
    }
    const int free = std::max(0, width() - fixed);
    QList<int> out;
    for (const TableColumn &c : m_columns)
        out << (c.width > 0 ? c.width : (shares > 0 ? free * std::max(1, c.stretch) / shares : 0));
    return out;
}

QSize ReportTableCanvas::sizeHint() const {
    // The height covers every row, so the table does not scroll by itself and relies on a
    // scrolling parent.
    return {minimumTableWidth(), bodyTop() + m_rowHeight * int(m_rows.size())};
}

QSize ReportTableCanvas::minimumSizeHint() const { return sizeHint(); }

void ReportTableCanvas::mouseReleaseEvent(QMouseEvent *event) {
    // A click is judged by where the button is released; the header and the space below the rows
    // send no signal.
    const int row = rowAt(event->position().toPoint());
    if (row >= 0) emit rowClicked(row);
    QWidget::mouseReleaseEvent(event);
}

void ReportTableCanvas::paintEvent(QPaintEvent *event) {
    const ReportsSimpleUi ui = ReportsSimpleUi::of();
    QPainter p(this);
    const QList<int> widths = columnWidths();
    // Draws one header line. Without spans each text belongs to one column and uses its alignment;
    // with spans a text is centred over several. For widths 80, 60, 60 and spans 1, 2 the second
    // cell starts at 80 and is 120 wide. A span reaching past the last column is cut there, and
    // header texts may take two lines whatever the body's limit is.
    const auto drawRowCells = [&](int top, int height, const QList<QString> &texts, const QList<int> &spans) {
        int x = 0;
        int col = 0;
        for (qsizetype i = 0; i < texts.size() && col < widths.size(); ++i) {
            const int span = spans.isEmpty() ? 1 : spans[i];
            int w = 0;
            for (int k = 0; k < span && col + k < widths.size(); ++k) w += widths[col + k];
            const Qt::Alignment align = spans.isEmpty() ? m_columns[col].align : Qt::AlignHCenter;
            drawCellText(p, QRect(x + kPad, top, w - 2 * kPad, height), texts[i], align, 2);
            if (m_verticalLines) {
                // The pen holds the text colour for the cells still to come, so it is put back
                // after the line.
                const QPen pen = p.pen();
                p.setPen(ui.border);
                p.drawLine(x + w - 1, top, x + w - 1, top + height - 1);
                p.setPen(pen);
            }
            x += w;
            col += span;
        }
    };
    QFont font = p.font();
    if (m_showHeader) {
        p.fillRect(QRect(0, 0, width(), bodyTop()), ui.raisedSurface);
        font.setWeight(QFont::Black);
        font.setPixelSize(platform::ThemeTokens::current().smallPixelSize);
        p.setFont(font);
        // The group line lies above the column titles, which are therefore drawn from
        // m_groupHeight down.
        if (m_groupHeight > 0) {
            QList<QString> titles;
            QList<int> spans;
            for (const TableHeaderGroup &g : m_groups) {
                titles << g.title;
                spans << g.span;
            }
            p.setPen(ui.text);
            drawRowCells(0, m_groupHeight, titles, spans);
            p.setPen(ui.border);
            p.drawLine(0, m_groupHeight - 1, width(), m_groupHeight - 1);
        }
        QList<QString> titles;
        for (const TableColumn &c : m_columns) titles << c.title;
        p.setPen(ui.mutedText);
        drawRowCells(m_groupHeight, m_headerHeight, titles, {});
        p.setPen(ui.border);
        p.drawLine(0, bodyTop() - 1, width(), bodyTop() - 1);
    }
    // Rows outside the exposed area are skipped, which keeps long tables cheap to scroll. With the
    // body at 36, rows of 40 and an exposed area from y = 100 to 200, rows 1 to 4 are drawn.
    // Without rows `last` is -1 and the loop does not run; the lower bound of 1 avoids dividing by
    // zero.
    const int first = std::max(0, (event->rect().top() - bodyTop()) / std::max(1, m_rowHeight));
    const int last = std::min(int(m_rows.size()) - 1, (event->rect().bottom() - bodyTop()) / std::max(1, m_rowHeight));
    for (int r = first; r <= last; ++r) {
        const TableRow &row = m_rows[r];
        const QRect rect = rowRect(r);
        QColor fill = toneColour(row.tone, ui);
        // Striping applies to rows of normal tone, so a raised row keeps its look wherever it
        // falls.
        if (row.tone == TableRow::Tone::normal && m_zebra && r % 2 == 1) fill = ui.raisedSurface;
        p.fillRect(rect, fill);
        int x = 0;
        for (int c = 0; c < widths.size(); ++c) {
            font.setPixelSize(platform::ThemeTokens::current().notePixelSize);
            // Bold raises a light row to 700 but never lowers a heavier one: 400 becomes 700 and
            // 900 stays.
            const int weight = row.boldColumns.contains(c) ? std::max(700, row.weight) : row.weight;
            font.setWeight(QFont::Weight(weight));
            p.setFont(font);
            p.setPen(c == row.accentColumn ? ui.accent : ui.text);
            const int inset = c == 0 ? row.indent : 0;
            if (c == row.chipColumn) {
                font.setWeight(QFont::Bold);
                p.setFont(font);
                const QString text = row.cells.value(c);
                // The pill fits its text with 10 pixels on each side, but stays inside the
                // column's padding. Text 50 wide gives a pill of 70; in a column of 60 it is held
                // to 44 and the text is cut to 24.
                const int w = std::min(widths[c] - 2 * kPad, p.fontMetrics().horizontalAdvance(text) + 20);
                const QRect pill(x + kPad, rect.center().y() - 12, w, 24);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(platform::ThemeTokens::withAlpha(row.chipBase, 0.35), 1));
                p.setBrush(platform::ThemeTokens::withAlpha(row.chipBase, 0.12));
                p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
                p.setPen(row.chipText);
                p.drawText(pill.adjusted(10, 0, -10, 0), Qt::AlignCenter,
                           p.fontMetrics().elidedText(text, Qt::ElideRight, pill.width() - 20));
                p.setBrush(Qt::NoBrush);
                x += widths[c];
                continue;
            }
            // The indent moves the text's left edge and narrows it by the same amount, so the
            // right edge stays in line with the other rows.
            drawCellText(p, QRect(x + kPad + inset, rect.top(), widths[c] - 2 * kPad - inset, rect.height()),
                         row.cells.value(c), m_columns[c].align, m_maxLines);
            if (m_verticalLines) {
                p.setPen(ui.border);
                p.drawLine(x + widths[c] - 1, rect.top(), x + widths[c] - 1, rect.bottom());
            }
            x += widths[c];
        }
        // Drawn after the cells so that no fill covers it. It uses the row's last pixel line, so
        // the row height does not grow.
        p.setPen(ui.border);
        p.drawLine(0, rect.bottom(), width(), rect.bottom());
    }
}

}  // namespace reports::detail
