/*
 * Decides what a back request does on the home page and on tab roots, and how the application is
 * closed. Each guard is a QObject child of its page and registers a callback with BackGuard; the
 * callback returns true because the request has been dealt with. The home guard passes requests
 * through its double-back rule to either the notice or ShellExit, while the tab guard only moves
 * the router.
 */
#include "features/shell/back_guards.h"

#include "core/app_context.h"
#include "features/shell/shell_locations.h"
#include "l10n/app_localizations.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/router.h"
#include "platform/ui/snackbar.h"

#include <QtWidgets/QWidget>

namespace shell {

namespace {

// Returns a reference to one function-local static, so the setter and request() share the same
// handler.
std::function<void()> &exitHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

// A set handler replaces closing the window; setting an empty function brings the closing back.
// Without a handler, a null context does nothing.
void ShellExit::request(QWidget *context) {
    if (exitHandler()) {
        exitHandler()();
        return;
    }
    if (QWidget *window = context ? context->window() : nullptr) window->close();
}

void ShellExit::setHandlerForTesting(std::function<void()> handler) { exitHandler() = std::move(handler); }

void showPressAgainToExit(QWidget *context, const core::AppContext &app) {
    const QString text =
        app.localizations()->text(QStringLiteral("Pritisni ponovo za izlazak"), QStringLiteral("Press again to exit"));
    // Clears what is showing first so the notice appears at once. Its duration equals
    // HomeDoubleBack::windowMs, so the text stays up about as long as a second request would still
    // exit.
    platform::Snackbar::clear(context);
    platform::Snackbar::show(context, text, HomeDoubleBack::noticeDurationMs);
}

HomeDoubleBackExitGuard *HomeDoubleBackExitGuard::install(QWidget *page, const core::AppContext &app) {
    return new HomeDoubleBackExitGuard(page, app);
}

HomeDoubleBackExitGuard::HomeDoubleBackExitGuard(QWidget *page, const core::AppContext &app)
    : QObject(page), m_page(page), m_app(app) {
    setObjectName(QStringLiteral("homeDoubleBackExitGuard"));
    platform::BackGuard::install(page, [this] {
        handleBack();
        return true;
    });
}

void HomeDoubleBackExitGuard::handleBack() {
    if (m_rule.onBack() == HomeDoubleBack::Outcome::ShowNotice) showSnack();
    else ShellExit::request(m_page);
}

void HomeDoubleBackExitGuard::showSnack() { showPressAgainToExit(m_page, m_app); }

TabBackToHomeGuard *TabBackToHomeGuard::install(QWidget *page, const QString &tabRoot, platform::Router &router) {
    return new TabBackToHomeGuard(page, tabRoot, router);
}

TabBackToHomeGuard::TabBackToHomeGuard(QWidget *page, const QString &tabRoot, platform::Router &router)
    : QObject(page), m_tabRoot(tabRoot), m_router(router) {
    setObjectName(QStringLiteral("tabBackToHomeGuard:") + tabRoot);
    platform::BackGuard::install(page, [this] { return onBack(); });
}

bool TabBackToHomeGuard::onBack() {
    if (m_router.canPop()) m_router.pop();
    else m_router.go(ShellTabs::rootOf(ShellTabs::home));
    return true;
}

}  // namespace shell
