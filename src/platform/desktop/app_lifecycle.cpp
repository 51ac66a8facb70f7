/*
 * Turns raw application state changes into stateChanged() and resumed(), remembering the last
 * state and whether the application was ever active.
 */
#include "platform/desktop/app_lifecycle.h"

#include <QtGui/QGuiApplication>

namespace platform {

AppLifecycle::AppLifecycle(Qt::ApplicationState initial, QObject *parent)
    : QObject(parent), m_state(initial), m_wasActive(initial == Qt::ApplicationActive) {}

AppLifecycle &AppLifecycle::instance() {
    static AppLifecycle *lifecycle = [] {
        // Lives as long as the process.
        auto *l = new AppLifecycle(qGuiApp ? QGuiApplication::applicationState() : Qt::ApplicationInactive);
        // The connection is made once, on the first call, so the application object must exist by
        // then.
        if (qGuiApp) connect(qGuiApp, &QGuiApplication::applicationStateChanged, l, &AppLifecycle::handleStateChange);
        return l;
    }();
    return *lifecycle;
}

void AppLifecycle::handleStateChange(Qt::ApplicationState state) {
    if (state == m_state) return;
    const Qt::ApplicationState before = m_state;
    m_state = state;
    emit stateChanged(state);
    if (state == Qt::ApplicationActive) {
        // Starting inactive, the first activation only sets m_wasActive; going inactive and active
        // again then emits resumed(), after stateChanged().
        const bool resume = m_wasActive && before != Qt::ApplicationActive;
        m_wasActive = true;
        if (resume) emit resumed();
    }
}

}  // namespace platform
