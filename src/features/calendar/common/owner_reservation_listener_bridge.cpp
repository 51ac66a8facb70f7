#include "features/calendar/common/owner_reservation_listener_bridge.h"

#include "core/auth/owner_session.h"
#include "core/local/equipment_color_preferences.h"
#include "features/calendar/common/employees_store.h"
#include "features/calendar/common/slot_global_listener.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"

namespace calendar {

OwnerReservationListenerBridge::OwnerReservationListenerBridge(core::OwnerSession &session,
                                                               SlotGlobalListener &listener, EmployeesStore &employees,
                                                               core::EquipmentColorPreferences &colors, QObject *parent)
    : QObject(parent), m_session(session), m_listener(listener), m_employees(employees), m_colors(colors) {
    setObjectName(QStringLiteral("ownerReservationListenerBridge"));
    m_sessionConnection = connect(&session, &core::OwnerSession::changed, this, [this] { startSync(); });
    startSync();
}

// The bridge's work runs from a signal; nothing awaits it, so its failure ends in the log. The
// employees cache keeps the failure of the selected store for the screens to show.
void OwnerReservationListenerBridge::startSync() {
    platform::startDetached(syncFromSession(), QStringLiteral("Following the selected store"));
}

OwnerReservationListenerBridge::~OwnerReservationListenerBridge() { disconnect(m_sessionConnection); }

QCoro::Task<> OwnerReservationListenerBridge::syncFromSession() { return attachFromSessionIfNeeded(); }

// Everything the bridge changes happens before its one wait (the employees read), and the
// employees cache reads each business once however many ask: syncs that overlap (the session
// changes again while a read runs) leave exactly the latest store attached, and a bridge that
// goes away meanwhile is not touched again.
QCoro::Task<> OwnerReservationListenerBridge::attachFromSessionIfNeeded() {
    if (m_session.state() != core::OwnerState::allowed || !m_session.selectedStore()) {
        m_lastCityCollection.reset();
        m_lastBusinessId.reset();
        m_colors.setBusinessPath(std::nullopt);
        m_listener.detach();
        co_return;
    }

    const core::StoreContext store = *m_session.selectedStore();
    const QStringList parts =
        base::BusinessPath::parse(store.businessPath, base::BusinessPath::Parts::NonBlank).parts();
    if (parts.size() < 2) co_return;
    const base::BusinessPath business = base::BusinessPath::fromCityCollection(parts.at(0), parts.at(1));
    const QString cityCollection = business.cityCollection();
    const QString businessId = business.businessId();
    m_colors.setBusinessPath(business.path());
    const bool cleanExpiredVacations = store.role == QLatin1String("owner") || store.role == QLatin1String("manager");

    if (m_lastCityCollection != cityCollection || m_lastBusinessId != businessId) {
        m_lastCityCollection = cityCollection;
        m_lastBusinessId = businessId;
        // The listener and the cache are app-wide and outlive this bridge.
        m_listener.attach(business);
    }
    QCoro::Task<> loaded = m_employees.ensureLoaded(business, cleanExpiredVacations);
    co_await std::move(loaded);
}

}  // namespace calendar
