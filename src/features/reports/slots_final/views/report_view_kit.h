#pragma once

// Small building blocks the report views share: the scrolling page, bordered cards with a title
// band, label and value lines, pills, centred texts and the two-column flow. Every text is plain
// text; colours come from ReportsSimpleUi.

#include "features/reports/slots_final/views/report_table_canvas.h"
#include "platform/ui/decorations.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtWidgets/QFrame>

#include <functional>
#include <tuple>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace reports::detail {

enum class TextRole { normal, muted, accent };

// A label of plain text: pixel size, weight and colour role.
QLabel *reportLabel(const QString &text, int pixelSize = 13, int weight = 400, TextRole role = TextRole::normal,
                    const QString &objectName = {});

// A vertically scrolling page over `content`, inset by `margin`.
QScrollArea *reportScrollPage(QWidget *content, int margin, const QString &objectName);
// A page with one centred text.
QWidget *reportCentredText(const QString &text, const QString &objectName);

// A bordered box (surface colour) with an optional title band (raised surface); its content
// goes into body(). Its corners: a tile's, a chip's, a grid cell's, an input's, or square.
class ReportCard : public QFrame {
    Q_OBJECT
public:
    enum class Corners { tile, chip, cell, small, square };
    explicit ReportCard(const QString &title = {}, QWidget *parent = nullptr, Corners corners = Corners::tile);
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

// A line of a stats box: the label on the left (muted, elided), the value on the right (bold).
QWidget *reportStatLine(const QString &label, const QString &value, bool emphasised, const QString &objectName = {});
// A bordered box with a title band and one stat line per (label, value, emphasised, name).
QWidget *reportStatsBox(const QString &title, const QList<std::tuple<QString, QString, bool, QString>> &lines);
// A small framed figure: a muted label over its value in heavy type.
QWidget *reportKpiBox(const QString &label, const QString &value, const QString &objectName, int valueSize = 15);
// A bordered box with one muted text.
QWidget *reportEmptyCard(const QString &text, const QString &objectName);
// A thin line between lines of a box.
QFrame *reportDivider();
// A pill: text in a tinted rounded box.
QLabel *reportPill(const QString &text, const QString &objectName = {});
// A table canvas with its columns set.
ReportTableCanvas *reportTable(const QList<TableColumn> &columns, const QString &objectName, int rowHeight = 36);

// Cards in equal columns whose number follows the width it gets (for example 2 from 980, else
// 1); a last odd card leaves the rest of its row empty. Laid out again on every resize.
class ReportColumnsGrid : public QWidget {
    Q_OBJECT
public:
    // `breakpoints`: (minimum width, columns), widest first; below all of them one column.
    explicit ReportColumnsGrid(QList<QPair<int, int>> breakpoints, int spacing = 8, QWidget *parent = nullptr);
    void addCard(QWidget *card);
    // A card that takes a whole row when the grid has more than one column.
    void addWideCard(QWidget *card);
    int columns() const { return m_columns; }
    // The columns for a width.
    int columnsFor(int width) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout(int columns);

    QList<QPair<int, int>> m_breakpoints;
    QList<QPair<QWidget *, bool>> m_cards;
    QGridLayout *m_grid;
    int m_columns = 0;
};

// Open or closed sections of a report page, by key ("svc_days_" + name, ...): owned by the page
// that shows the report, so a section keeps its state while its card is made again.
using ReportExpansionState = QHash<QString, bool>;

// A section that opens on a tap (closed at first): a title, a subtitle and an arrow; its content
// is made the first time it opens.
class CollapsibleSection : public QWidget {
    Q_OBJECT
public:
    CollapsibleSection(const QString &title, const QString &subtitle, const QString &key, ReportExpansionState *state,
                       std::function<QWidget *()> content, QWidget *parent = nullptr);
    bool isOpen() const;
    void toggle();
    QWidget *content() const { return m_content; }

private:
    void apply();

    QString m_key;
    ReportExpansionState *m_state;
    std::function<QWidget *()> m_make;
    QWidget *m_content = nullptr;
    QLabel *m_arrow;
    QVBoxLayout *m_layout;
};

// A scrolling list of cards made as they come into view: the first batch at once, the next one
// whenever the list is scrolled near its end (a busy month's hundreds of client cards cost
// nothing until they are reached).
class LazyCardList : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(int index)>;
    LazyCardList(int count, Factory factory, QWidget *header, const QString &objectName, QWidget *parent = nullptr);
    int madeCount() const { return m_made; }
    int count() const { return m_count; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Makes cards up to `count` (for tests and for scrolling to a card).
    void makeUpTo(int count);

private:
    void onScrolled(int value);

    int m_count;
    int m_made = 0;
    Factory m_factory;
    QVBoxLayout *m_cards;
    QScrollArea *m_scroll;
};

}  // namespace reports::detail
