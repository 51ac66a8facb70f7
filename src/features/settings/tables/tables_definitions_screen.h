#pragma once

// The settings screen of a restaurant's tables: every table definition, filtered by location
// (shown as categories), and the way in to creating, editing, switching and deleting tables and
// to ordering, renaming and deleting locations. It owns the tables controller while shown.

#include "features/settings/tables/tables_controller.h"
#include "l10n/app_localizations.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;
class QScrollArea;

namespace core {
class AppContext;
}
namespace platform {
class ReorderableList;
}

namespace settings::tables {

namespace tables_definitions {

// The bottom sheet that orders, adds, renames and deletes locations. The order is kept in the
// sheet until "Save order"; the other changes are written at once.
class ManageCategoriesSheet : public QWidget {
    Q_OBJECT
public:
    ManageCategoriesSheet(TablesController &controller, std::optional<QString> focus,
                          l10n::AppLocalizations::Language language, QWidget *parent = nullptr);
    static QCoro::Task<> open(QWidget *context, TablesController &controller, std::optional<QString> focus,
                              l10n::AppLocalizations::Language language);

    const QStringList &draft() const { return m_draft; }
    QCoro::Task<> saveOrder();
    QCoro::Task<> addFlow();
    QCoro::Task<> rename(QString name);
    QCoro::Task<> remove(QString name);

private:
    QString t(const char *en, const char *bs, const char *sr = nullptr) const;
    void rebuild();
    void reread();

    QPointer<TablesController> m_controller;
    l10n::AppLocalizations::Language m_language;
    QStringList m_draft;
    QWidget *m_listHost;
    QPushButton *m_saveOrder;
};

}  // namespace tables_definitions

class TablesDefinitionsScreen : public QWidget {
    Q_OBJECT
public:
    TablesDefinitionsScreen(core::AppContext &context, const base::BusinessPath &business, QWidget *parent = nullptr);
    ~TablesDefinitionsScreen() override;

    TablesController &controller() const { return *m_controller; }
    void refresh();

    QCoro::Task<> openEditorSheet(std::optional<TableDef> editing);
    QCoro::Task<> openManageCategories(std::optional<QString> focus);
    QCoro::Task<> addCategory();
    QCoro::Task<> deleteTable(TableDef table);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString t(const char *en, const char *bs, const char *sr = nullptr) const;
    QWidget *buildBody();
    QWidget *categoryBar();
    QWidget *emptyState();
    void placeFab();

    l10n::AppLocalizations::Language m_language;
    TablesController *m_controller;
    QScrollArea *m_scroll;
    QPushButton *m_fab;
};

}  // namespace settings::tables
