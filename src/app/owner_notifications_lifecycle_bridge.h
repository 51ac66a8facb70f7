#pragma once

#include <QtCore/QObject>

#include <functional>

namespace platform {
class AppLifecycle;
}

namespace app::detail {

// Runs the notifications refresh step at start and on every return to the foreground, never
// two at once: a resume that arrives while a refresh runs (the step itself may cause one) is
// dropped, not queued. A failing step clears the busy flag; its failure is logged.
class OwnerNotificationsLifecycleBridge : public QObject {
    Q_OBJECT
public:
    using RefreshStep = std::function<void()>;

    // Runs the step once at once.
    OwnerNotificationsLifecycleBridge(platform::AppLifecycle &lifecycle, RefreshStep refresh,
                                      QObject *parent = nullptr);

    bool isBusy() const { return m_busy; }
    int refreshesStarted() const { return m_started; }

private:
    void merge();
    void mergeLogged();

    RefreshStep m_refresh;
    bool m_busy = false;
    int m_started = 0;
};

}  // namespace app::detail
