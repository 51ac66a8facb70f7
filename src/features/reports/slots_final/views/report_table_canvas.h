#pragma once

// A painted table of the report pages: fixed-height rows of texts in columns of fixed widths (or
// shares of what is left), drawn with QPainter (no widget per cell), only the rows that are
// exposed. Texts are drawn as text, never read as markup.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

namespace reports::detail {

struct TableColumn {
    QString title;
    int width = 0;    // logical pixels; 0: a share of the free width
    int stretch = 0;  // the share when width is 0
    Qt::Alignment align = Qt::AlignLeft;
};

struct TableRow {
    enum class Tone { normal, raised, emphasised };
    TableRow(QList<QString> cellTexts = {}, Tone rowTone = Tone::normal, int rowWeight = 400, int accent = -1,
             QList<int> bold = {})
        : cells(std::move(cellTexts)),
          tone(rowTone),
          weight(rowWeight),
          accentColumn(accent),
          boldColumns(std::move(bold)) {}

    QList<QString> cells;
    Tone tone = Tone::normal;
    int weight = 400;        // font weight of the row
    int accentColumn = -1;   // a column drawn in the accent colour
    QList<int> boldColumns;  // columns drawn at weight 700 or more
    int indent = 0;          // extra left inset of the first column
    int chipColumn = -1;     // a column drawn as a pill
    QColor chipBase;         // its fill (at 12 %) and border (at 35 %)
    QColor chipText;
};

// A header cell over `span` columns (a grouped header's upper line).
struct TableHeaderGroup {
    QString title;
    int span = 1;
};

class ReportTableCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReportTableCanvas(QWidget *parent = nullptr);

    void setColumns(const QList<TableColumn> &columns);
    void setHeaderGroups(const QList<TableHeaderGroup> &groups, int height);
    void setRows(const QList<TableRow> &rows);
    void setRowHeight(int height) {
        m_rowHeight = height;
        updateGeometry();
    }
    void setHeaderHeight(int height) {
        m_headerHeight = height;
        updateGeometry();
    }
    void setShowHeader(bool show) {
        m_showHeader = show;
        updateGeometry();
    }
    void setGridLines(bool vertical) { m_verticalLines = vertical; }
    void setZebra(bool zebra) { m_zebra = zebra; }
    // Lines of text a cell may show (cut with an ellipsis after them).
    void setMaxLines(int lines) { m_maxLines = lines; }

    int rowCount() const { return int(m_rows.size()); }
    QString cellText(int row, int column) const;
    QString headerText(int column) const;
    // The row under a point (-1 for the header or outside).
    int rowAt(const QPoint &point) const;
    // Where a body row lies, for tests and for hit tests.
    QRect rowRect(int row) const;

    // Column widths at the canvas's current width.
    QList<int> columnWidths() const;
    int minimumTableWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int bodyTop() const;

    QList<TableColumn> m_columns;
    QList<TableHeaderGroup> m_groups;
    QList<TableRow> m_rows;
    int m_rowHeight = 40;
    int m_headerHeight = 36;
    int m_groupHeight = 0;
    int m_maxLines = 1;
    bool m_showHeader = true;
    bool m_verticalLines = false;
    bool m_zebra = false;
};

}  // namespace reports::detail
