#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace platform {

// A vertical list of rows that the user reorders by dragging a row's handle with the mouse (a
// press elsewhere in the row does nothing, so the row's own buttons keep working). Every row has
// an id. The list does not scroll by itself: put it in a scroll area, which it scrolls while a
// drag nears the area's edge.
//
// A drop reports the move and the new order; by default the rows stay where they were until the
// owner rebuilds the list from its data (setMovesRowsOnDrop(true) moves them at once).
//
// Rows come either as a widget with a handle somewhere inside it (addRow) or as content that the
// list puts beside a handle of its own (addItem). The row gets the id as its objectName unless it
// has one; the handle gets "reorderHandle:<id>" unless it has one.
class ReorderableList : public QWidget {
    Q_OBJECT
public:
    explicit ReorderableList(QWidget *parent = nullptr);
    ~ReorderableList() override;

    // `row` becomes a child of the list; `handle` is `row` itself or a widget inside it (null:
    // the whole row is the handle). An id already in the list replaces that row.
    void addRow(const QString &id, QWidget *row, QWidget *handle = nullptr);
    // `content` with a handle at its start: `handleLabel` (may be empty) above a drag icon.
    QWidget *addItem(const QString &id, QWidget *content, const QString &handleLabel = {});
    // Removes and deletes the row; false for an unknown id.
    bool removeRow(const QString &id);
    // Removes and deletes every row (a drag under way is cancelled).
    void clear();

    int count() const { return int(m_rows.size()); }
    QStringList ids() const;
    int indexOf(const QString &id) const;
    QWidget *row(const QString &id) const;
    QWidget *handle(const QString &id) const;

    void setSpacing(int spacing);
    int spacing() const;
    void setMovesRowsOnDrop(bool moves) { m_movesOnDrop = moves; }
    bool movesRowsOnDrop() const { return m_movesOnDrop; }
    bool isDragging() const { return m_drag.active; }

    // A handle widget as addItem builds it: the label (when not empty) above a drag icon.
    static QWidget *makeHandle(const QString &label = {}, QWidget *parent = nullptr);

    // The ids after moving the entry at `oldIndex` to the gap `newIndex`, where the gap is counted
    // before the entry is taken out (0 = above the first row, count = below the last): the entry
    // lands at newIndex - 1 when it moves down. Out-of-range indices give `ids` unchanged.
    static QStringList movedIds(const QStringList &ids, int oldIndex, int newIndex);

signals:
    // After a drop that changes the order: the row's old index and the gap it was dropped in,
    // counted before it was taken out (see movedIds).
    void rowMoved(int oldIndex, int newIndex);
    // After the same drop: every id in the new order.
    void orderChanged(const QStringList &ids);
    void dragStarted(const QString &id);
    // After every drag, whether or not the order changed.
    void dragFinished(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QString id;
        QPointer<QWidget> widget;
        QPointer<QWidget> handle;
    };
    struct Drag {
        bool pressed = false;
        bool active = false;
        int index = -1;
        QPoint pressGlobal;
        int grabOffsetY = 0;
        int gap = -1;
    };

    int rowIndexOfHandle(QObject *handle) const;
    void startDrag();
    void updateDrag(const QPoint &globalPos);
    void finishDrag(bool drop);
    int gapAt(int y) const;
    void placeIndicator(int gap);
    void autoScroll(const QPoint &globalPos);
    void relayout();

    QVBoxLayout *m_layout;
    QList<Row> m_rows;
    Drag m_drag;
    QLabel *m_ghost;
    QFrame *m_indicator;
    bool m_movesOnDrop = false;
};

}  // namespace platform
