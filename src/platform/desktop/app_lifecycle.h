#pragma once

#include <QtCore/QObject>

namespace platform {

// The application's lifecycle as the screens need it: "resumed" whenever the application becomes
// active again after it was active before and lost that (another window took the focus, the
// window was minimised). Becoming active for the first time at start is not a resume.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    // The application's own, following its state changes: one per process, as the application
    // object is.
    static AppLifecycle &instance();
    // One that only hears of the states it is fed (tests).
    explicit AppLifecycle(Qt::ApplicationState initial, QObject *parent = nullptr);

    Qt::ApplicationState state() const { return m_state; }
    // Feeds a state change (the application object's changes arrive here; tests call it too).
    void handleStateChange(Qt::ApplicationState state);

signals:
    void resumed();
    void stateChanged(Qt::ApplicationState state);

private:
    Qt::ApplicationState m_state;
    bool m_wasActive = false;
};

}  // namespace platform
