#pragma once

// The frame of the equipment and inventory screens: an app bar, a page saying the list is empty
// or the scrolling list, and the add button at the bottom right.

#include <QtCore/QString>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QWidget;

namespace settings::detail {

struct CatalogListFrame {
    QStackedWidget *stack = nullptr;  // page 0: empty, page 1: the list
    QWidget *emptyPage = nullptr;
    QScrollArea *scroll = nullptr;
    QPushButton *addButton = nullptr;
};

CatalogListFrame buildCatalogListFrame(QWidget *screen, const QString &title, const QString &emptyText,
                                       const QString &emptyName, const QString &addLabel, const QString &addName);

}  // namespace settings::detail
