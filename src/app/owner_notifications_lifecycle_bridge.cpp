/*
 * Runs the refresh step from the constructor and again on each resumed signal. Both go through
 * mergeLogged(), which stops standard exceptions, into merge(), which holds the busy flag.
 */
#include "app/owner_notifications_lifecycle_bridge.h"

#include "platform/desktop/app_lifecycle.h"

#include <QtCore/QDebug>

namespace app::detail {

OwnerNotificationsLifecycleBridge::OwnerNotificationsLifecycleBridge(platform::AppLifecycle &lifecycle,
                                                                     RefreshStep refresh, QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh)) {
    setObjectName(QStringLiteral("ownerNotificationsLifecycleBridge"));
    connect(&lifecycle, &platform::AppLifecycle::resumed, this, &OwnerNotificationsLifecycleBridge::mergeLogged);
    mergeLogged();
}

void OwnerNotificationsLifecycleBridge::mergeLogged() {
    // Nobody waits for the refresh at start or after a resume: its failure ends here.
    try {
        merge();
    } catch (const std::exception &e) {
        qWarning("The notifications refresh failed: %s", e.what());
    }
}

void OwnerNotificationsLifecycleBridge::merge() {
    // An empty step is skipped too, so m_started counts only refreshes that really began.
    if (m_busy || !m_refresh) return;
    m_busy = true;
    ++m_started;
    try {
        m_refresh();
    } catch (...) {
        // Left set, the flag would make every later resume return early.
        m_busy = false;
        throw;
    }
    m_busy = false;
}

}  // namespace app::detail
