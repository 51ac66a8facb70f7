#pragma once

// The frame of the equipment and inventory screens: an app bar, a page saying the list is empty
// or the scrolling list, and the add button at the bottom right; and the list itself, one card
// per item with its edit and delete buttons and a handle to drag it to another place.

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QWidget;

namespace platform {
class ReorderableList;
}

namespace settings::detail {

struct CatalogListFrame {
    QStackedWidget *stack = nullptr;  // page 0: empty, page 1: the list
    QWidget *emptyPage = nullptr;
    QScrollArea *scroll = nullptr;
    QPushButton *addButton = nullptr;
};

CatalogListFrame buildCatalogListFrame(QWidget *screen, const QString &title, const QString &emptyText,
                                       const QString &emptyName, const QString &addLabel, const QString &addName);

// Awaits a write of the list (an order, a removal) that reports no failure: the list keeps
// showing the stored state, which is what a failed write leaves.
QCoro::Task<> writeQuietly(QCoro::Task<> write);

// One item of a catalog list as its card shows it.
struct CatalogRow {
    QString id;
    QString title;
    QString titleName;           // the bold title's object name
    QWidget *leading = nullptr;  // before the title (the equipment's colour), or none
    QList<QWidget *> chips;      // the pills under the title
    std::function<void()> onEdit;
    std::function<void()> onDelete;
};

// The frame's list, drawn anew from each snapshot. `kind` names its widgets: "equipment" gives
// "equipmentList", "equipmentRow_<id>", "equipmentHandle:<id>", "editEquipment:<id>" and
// "deleteEquipment:<id>".
class CatalogList {
public:
    CatalogList() = default;
    CatalogList(const CatalogListFrame &frame, QString kind);

    // Shows `count` rows in their order (`rowAt` makes each), or the empty page when there are
    // none, at the scroll position the list had; gives the new list, whose rowMoved the screen
    // follows. Leaves everything as it is (and gives none) while a row is being dragged: the
    // drop redraws it.
    platform::ReorderableList *show(qsizetype count, const std::function<CatalogRow(qsizetype index)> &rowAt);
    // The shown ids after the row at `oldIndex` moved to `newIndex`.
    QStringList movedIds(int oldIndex, int newIndex) const;

private:
    CatalogListFrame m_frame;
    QString m_kind;
    QStringList m_shownIds;
};

}  // namespace settings::detail
