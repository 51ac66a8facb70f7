#pragma once

#include "features/shell/home_double_back.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class QWidget;

namespace core {
class AppContext;
}
namespace platform {
class Router;
}

namespace shell {

// How the desk closes itself after the second back request on the home page: by closing its
// window (which ends the run as a click on "close" does). Tests set their own.
class ShellExit {
public:
    static void request(QWidget *context);
    static void setHandlerForTesting(std::function<void()> handler);
};

// The notice of the first back request on the home page, in the context's language.
void showPressAgainToExit(QWidget *context, const core::AppContext &app);

// The home page's back rule, installed on the page (platform::BackGuard): back requests follow
// the double-back rule and the page never pops. It lives as long as the page.
class HomeDoubleBackExitGuard : public QObject {
    Q_OBJECT
public:
    static HomeDoubleBackExitGuard *install(QWidget *page, const core::AppContext &app);

private:
    HomeDoubleBackExitGuard(QWidget *page, const core::AppContext &app);
    void handleBack();
    void showSnack();

    QWidget *m_page;
    const core::AppContext &m_app;
    HomeDoubleBack m_rule;
};

// A tab root page's back rule, installed on the page: a back request pops the router's top page
// when there is one to pop, else goes to "/home". The page never pops by itself.
class TabBackToHomeGuard : public QObject {
    Q_OBJECT
public:
    static TabBackToHomeGuard *install(QWidget *page, const QString &tabRoot, platform::Router &router);
    QString tabRoot() const { return m_tabRoot; }

private:
    TabBackToHomeGuard(QWidget *page, const QString &tabRoot, platform::Router &router);
    bool onBack();

    QString m_tabRoot;
    platform::Router &m_router;
};

}  // namespace shell
