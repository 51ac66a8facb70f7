#pragma once

// One reservation (or time block) of a business as the live reservation query holds it, with
// every owner action on it. The page keeps no copy: each change the listener delivers rebuilds
// it from the listener's current data, and the actions' results arrive the same way.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/details/owner_reservation_actions.h"
#include "features/calendar/details/owner_reservation_flows.h"
#include "features/calendar/details/reservation_details_readers.h"
#include "shared/base/business_path.h"
#include "shared/booking/equipment_planner_v2.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace calendar {

class SlotGlobalListener;

class ReservationDetailsPage : public QWidget {
    Q_OBJECT
public:
    // `listener`: the app-wide one when null.
    ReservationDetailsPage(core::AppContext &context, base::BusinessPath business, QString docId,
                           SlotGlobalListener *listener = nullptr, QWidget *parent = nullptr);

    const base::BusinessPath &business() const { return m_business; }
    QString citySlugCollection() const { return m_business.cityCollection(); }
    QString businessId() const { return m_business.businessId(); }
    const QString &docId() const { return m_docId; }
    QString reservationPath() const;
    // The reservation as the page reads it now: none while the listener serves another business
    // or does not hold it as active.
    std::optional<QVariantMap> currentData() const;

    // The actions, as OwnerReservationFlows runs them for this page (each reports its outcome
    // in a snack bar and stops when the page is gone).
    QCoro::Task<> onStatus(QString target);
    QCoro::Task<> deleteBlockedReservation();
    QCoro::Task<> moveWholeReservationFromDetails();
    QCoro::Task<> moveSegmentFromDetails(ReservationSegmentViewItem segment);
    QCoro::Task<> editSegmentPlan();
    // True only when the allocations were saved.
    QCoro::Task<bool> editWorkAllocations();
    QCoro::Task<> openReservationSale();
    QCoro::Task<> deleteReservationSale();
    QCoro::Task<> openResourcesEditor();
    QCoro::Task<> openEditServicesSheet();
    // The new plan when the business uses equipment, none otherwise.
    QCoro::Task<std::optional<booking::EquipmentPlanV2Result>> previewEditedServicesPlan(
        QVariantMap data, QList<booking::ServicePick> services);
    QCoro::Task<> openChat();
    QCoro::Task<> openMoveFlow();
    void openClient();

signals:
    void rebuilt();

private:
    void requestRebuild();
    void rebuild();
    QWidget *buildReservation(const QVariantMap &data);
    void leavePage();
    bool english() const;
    OwnerReservationActions reservationActions() const;
    // The flows on this reservation as the page runs them: a question before a status change,
    // the split before finishing, titled pickers, the services plan shown for confirmation,
    // and the page left once its reservation is gone.
    OwnerReservationFlows reservationFlows();

    core::AppContext &m_context;
    base::BusinessPath m_business;
    QString m_docId;
    SlotGlobalListener *m_listener;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_frame = nullptr;
    QPointer<QWidget> m_body;
    bool m_rebuildPending = false;
};

}  // namespace calendar
