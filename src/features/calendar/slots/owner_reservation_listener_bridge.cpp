#include "features/calendar/slots/owner_reservation_listener_bridge.h"

#include "core/auth/owner_session.h"
#include "core/local/equipment_color_preferences.h"
#include "features/calendar/slots/repos/employees_store.h"
#include "features/calendar/slots/slot_global_listener.h"
#include "platform/ui/app_scope.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"

#include <QtCore/QEvent>
#include <QtCore/QLoggingCategory>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace {

Q_LOGGING_CATEGORY(lcBridge, "zentavo.reservations.bridge")

// The bridge's work runs from a signal; nothing awaits it, so a failure ends here. The
// employees cache keeps the failure of the selected store for the screens to show.
QCoro::Task<> logFailure(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(lcBridge, "Following the selected store failed: %s", qPrintable(base::AppError::textOf(e)));
    }
}

}  // namespace

OwnerReservationListenerBridge::OwnerReservationListenerBridge(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ownerReservationListenerBridge"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    followSession();
}

// The listener stays attached: it belongs to the whole run, not to this view.
OwnerReservationListenerBridge::~OwnerReservationListenerBridge() { disconnect(m_sessionConnection); }

void OwnerReservationListenerBridge::setChild(QWidget *child) {
    if (child) layout()->addWidget(child);
}

bool OwnerReservationListenerBridge::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    // Another parent can mean another scope, and so another session.
    if (event->type() == QEvent::ParentChange) followSession();
    return handled;
}

void OwnerReservationListenerBridge::followSession() {
    platform::AppScope *scope = platform::AppScope::of(this);
    core::OwnerSession *session = scope ? scope->get<core::OwnerSession>() : nullptr;
    if (session != m_session) {
        disconnect(m_sessionConnection);
        m_session = session;
        if (session)
            m_sessionConnection = connect(session, &core::OwnerSession::changed, this,
                                          [this] { logFailure(_syncFromSession()); });
    }
    logFailure(_syncFromSession());
}

QCoro::Task<> OwnerReservationListenerBridge::_syncFromSession() { return _attachFromSessionIfNeeded(); }

// Attaching and detaching the listener never suspend and the employees cache reads each
// business once however many ask, so syncs that overlap (the session changes again while an
// employees read is running) still leave exactly the latest store attached.
QCoro::Task<> OwnerReservationListenerBridge::_attachFromSessionIfNeeded() {
    platform::AppScope *scope = platform::AppScope::of(this);
    if (!scope) co_return;
    core::OwnerSession *session = scope->get<core::OwnerSession>();
    auto *listener = scope->get<SlotGlobalListener>();
    auto *employees = scope->get<EmployeesStore>();
    auto *colors = scope->get<core::EquipmentColorPreferences>();
    if (!session || !listener || !employees || !colors) co_return;

    if (session->state() != core::OwnerState::allowed || !session->selectedStore()) {
        m_lastCityCollection.reset();
        m_lastBusinessId.reset();
        colors->setBusinessPath(std::nullopt);
        QCoro::Task<> detached = listener->detach();
        co_await std::move(detached);
        co_return;
    }

    const core::StoreContext &store = *session->selectedStore();
    const QStringList parts =
        base::BusinessPath::parse(store.businessPath, base::BusinessPath::Parts::NonBlank).parts();
    if (parts.size() < 2) co_return;
    const QString cityCollection = parts.at(0);
    const QString businessId = parts.at(1);
    colors->setBusinessPath(base::BusinessPath::fromCityCollection(cityCollection, businessId).path());
    const bool cleanExpiredVacations = store.role == QLatin1String("owner") || store.role == QLatin1String("manager");

    if (m_lastCityCollection == cityCollection && m_lastBusinessId == businessId) {
        QCoro::Task<> loaded = employees->ensureLoaded(businessId, cityCollection, cleanExpiredVacations);
        co_await std::move(loaded);
        co_return;
    }
    m_lastCityCollection = cityCollection;
    m_lastBusinessId = businessId;
    // Both start now; the listener and the cache are app-wide and outlive this view.
    QCoro::Task<> attached = listener->attach(businessId, cityCollection);
    QCoro::Task<> loaded = employees->ensureLoaded(businessId, cityCollection, cleanExpiredVacations);
    co_await std::move(attached);
    co_await std::move(loaded);
}

}  // namespace calendar
