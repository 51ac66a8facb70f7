#pragma once

// One table definition as a card of the definitions list: label, shape, seats, location and
// description, an active switch; a tap edits, a long press offers editing and deleting. The
// tile holds no state: the screen's callbacks do the work. Its texts are Bosnian.

#include "features/settings/tables/table_def.h"

#include <QtWidgets/QFrame>

#include <functional>

namespace platform {
class Switch;
}

namespace settings::tables {

namespace table_list_tile {

// The shape icon with the table's label in its corner.
class LeadingBadge : public QFrame {
    Q_OBJECT
public:
    LeadingBadge(bool active, const QString &icon, const QString &label, QWidget *parent = nullptr);
};

QString shapeIcon(TableShape shape);
QString shapeLabel(TableShape shape);
QString title(const TableDef &table);
// The lines under the title: shape and seats, then the location and the description when set.
QString subtitle(const TableDef &table);

}  // namespace table_list_tile

class TableListTile : public QFrame {
    Q_OBJECT
public:
    TableListTile(const TableDef &table, std::function<void(bool)> onToggleActive, std::function<void()> onEdit,
                  std::function<void()> onDelete, QWidget *parent = nullptr);

    const TableDef &table() const { return m_table; }
    platform::Switch *activeSwitch() const { return m_switch; }
    // The action sheet: "Uredi" and "Obriši".
    void showActions();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TableDef m_table;
    std::function<void()> m_onEdit;
    std::function<void()> m_onDelete;
    platform::Switch *m_switch;
};

}  // namespace settings::tables
