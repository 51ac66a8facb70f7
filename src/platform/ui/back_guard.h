#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

namespace platform {

// A page's say on back requests (Escape, the mouse's back button, Alt+Left). Installed on a
// widget, it lives as long as the widget; its handler answers true when it took the request
// (nothing else happens then) and false to let the next guard, and finally the router, have it.
// Guards are asked innermost first, and only while their widget is on screen.
class BackGuard : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool()>;
    static BackGuard *install(QWidget *owner, Handler onBack);

    QWidget *owner() const;
    bool offer() { return m_handler ? m_handler() : false; }

private:
    BackGuard(QWidget *owner, Handler onBack);
    Handler m_handler;
};

// Turns the key presses and mouse buttons that mean "back" into back requests of the window
// they happen in, and routes them: a sheet or dialog window handles its own (closing it when
// it may be dismissed); in other windows the guards are asked, then the fallbacks (the router
// pops when it can).
class BackRequests {
public:
    // Installs the application-wide event filter once (Router::view and every sheet do).
    static void ensureInstalled();
    // What a back request in `window` does; true when something took it.
    static bool dispatch(QWidget *window);
    // Offers the request only to the guards shown in `window`, innermost first.
    static bool offerToGuards(QWidget *window);

    static void addFallback(QObject *key, std::function<bool(QWidget *window)> fallback);
    static void removeFallback(QObject *key);
};

}  // namespace platform
