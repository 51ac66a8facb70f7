#pragma once

// The "Mapa stolova" entry of the tables settings: a business's zones and floor plans in two
// tabs, where they are created, renamed, duplicated, deleted and switched on and off, and from
// where a zone's schedule page and a floor plan's editor open in the pane. One floor plans
// controller serves everything it opens and goes with the page.

#include "features/settings/tables/floorplans_controller.h"
#include "l10n/app_localizations.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;
class QScrollArea;
class QTabBar;
class QToolButton;

namespace core {
class AppContext;
}

namespace settings::tables {

namespace floorplans_list_page {

// A small pill with one text.
class Chip : public QFrame {
    Q_OBJECT
public:
    explicit Chip(const QString &text, QWidget *parent = nullptr);
    QString text() const;
};

}  // namespace floorplans_list_page

class FloorplansListPage : public QWidget {
    Q_OBJECT
public:
    enum class Tab { Zones, Floorplans };

    FloorplansListPage(core::AppContext &context, const base::BusinessPath &business, QWidget *parent = nullptr);
    ~FloorplansListPage() override;

    FloorplansController &controller() const { return *m_controller; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    void refresh();

    QCoro::Task<> createFloorplan();
    QCoro::Task<> createZone();
    QCoro::Task<> renameZone(QString zoneId, QString name);
    QCoro::Task<> deleteZone(QString zoneId, QString name);
    QCoro::Task<> renameFloorplan(QString floorplanId, QString name);
    QCoro::Task<> deleteFloorplan(QString floorplanId, QString name);
    void openEditor(const QString &floorplanId);
    void openZone(const QString &zoneId, const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString t(const char *en, const char *bs) const;
    QWidget *buildBody();
    QWidget *zonesTab();
    QWidget *floorplansTab();
    QWidget *zoneCard(const ZoneMini &zone);
    QWidget *floorplanCard(const FloorplanMini &plan);
    QCoro::Task<bool> confirmDelete(QString title, QString name);
    void addClicked();
    void placeFab();

    core::AppContext &m_context;
    l10n::AppLocalizations::Language m_language;
    FloorplansController *m_controller;
    Tab m_tab = Tab::Zones;
    QTabBar *m_tabs;
    QToolButton *m_barAdd;
    QScrollArea *m_scroll;
    QPushButton *m_fab;
};

}  // namespace settings::tables
