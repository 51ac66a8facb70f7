#pragma once

// The coming reservations of one business in two tabs (waiting for a decision, confirmed),
// grouped by day and narrowed to a chosen set of employees, each opening its details page.

#include "features/calendar/details/reservation_overview_item.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace calendar {

class SlotGlobalListener;

class ReservationsOverviewPage : public QWidget {
    Q_OBJECT
public:
    ReservationsOverviewPage(core::AppContext &context, base::BusinessPath business,
                             SlotGlobalListener *listener = nullptr, QWidget *parent = nullptr);

    const QSet<QString> &selectedEmployeeIds() const { return m_selected; }
    bool prefsLoaded() const { return m_prefsLoaded; }
    int currentTab() const { return m_tab; }
    void setTab(int tab);
    // Replaces the selection and stores it.
    void applySelection(const QSet<QString> &ids);
    QCoro::Task<> openEmployeesSheet();
    void openReservation(const QString &id);

signals:
    void rebuilt();

private:
    void loadStoredSelection();
    void storeSelection();
    void ensureDefaultEmployeeSelection(const QList<EmployeeMini> &catalogue);
    void requestRebuild();
    void rebuild();
    QWidget *tabView(const QList<OverviewDayGroup> &groups, bool pending);

    core::AppContext &m_context;
    base::BusinessPath m_business;
    SlotGlobalListener *m_listener;
    QSet<QString> m_selected;
    bool m_prefsLoaded = false;
    bool m_defaultSelectionDone = false;
    int m_tab = 0;
    QList<EmployeeMini> m_catalogue;
    QVBoxLayout *m_frame = nullptr;
    QPointer<QWidget> m_body;
    bool m_rebuildPending = false;
};

}  // namespace calendar
