#pragma once

// The sheet that creates or edits one table definition: label, location, shape, seats,
// description and whether it is active. It checks the input, asks the controller to write and
// closes when the write succeeded; a failure keeps every input. A new location can be added
// from the location picker on the spot.

#include "features/settings/tables/tables_controller.h"
#include "l10n/app_localizations.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace platform {
class Switch;
}

namespace settings::tables {

class TableEditorSheet : public QWidget {
    Q_OBJECT
public:
    TableEditorSheet(TablesController &controller, std::optional<TableDef> table,
                     std::optional<QString> initialLocation, l10n::AppLocalizations::Language language,
                     QWidget *parent = nullptr);

    static QCoro::Task<> open(QWidget *context, TablesController &controller, std::optional<TableDef> table,
                              std::optional<QString> initialLocation, l10n::AppLocalizations::Language language);

    const QString &location() const { return m_location; }
    bool isSaving() const { return m_saving; }
    QCoro::Task<> save();

private:
    QString t(const char *en, const char *bs, const char *sr = nullptr) const;
    void rebuildLocations();
    void setSaving(bool saving);
    void refreshShape();
    QCoro::Task<> addLocationFromPicker();

    QPointer<TablesController> m_controller;
    std::optional<TableDef> m_table;
    l10n::AppLocalizations::Language m_language;
    QString m_location;
    bool m_active = true;
    TableShape m_shape = TableShape::Square;
    bool m_saving = false;
    QLineEdit *m_label;
    QComboBox *m_locations;
    QPushButton *m_square;
    QPushButton *m_circle;
    QLineEdit *m_min;
    QLineEdit *m_max;
    QPlainTextEdit *m_description;
    platform::Switch *m_activeSwitch;
    QLabel *m_activeSubtitle;
    QPushButton *m_save;
    QToolButton *m_close;
};

}  // namespace settings::tables
