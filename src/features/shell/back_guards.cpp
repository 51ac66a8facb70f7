#include "features/shell/back_guards.h"

#include "features/shell/shell_locations.h"
#include "l10n/app_localizations.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/router.h"
#include "platform/ui/snackbar.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace shell {

namespace {

std::function<void()> &exitHandler() {
    static std::function<void()> handler;
    return handler;
}

QVBoxLayout *frameOf(QWidget *owner, QWidget *page) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (page) layout->addWidget(page);
    return layout;
}

}  // namespace

void ShellExit::request(QWidget *context) {
    if (exitHandler()) {
        exitHandler()();
        return;
    }
    if (QWidget *window = context ? context->window() : nullptr) window->close();
}

void ShellExit::setHandlerForTesting(std::function<void()> handler) { exitHandler() = std::move(handler); }

void showPressAgainToExit(QWidget *context) {
    const auto l10n = l10n::AppLocalizations::of(context);
    const QString text = l10n ? l10n->text(QStringLiteral("Pritisni ponovo za izlazak"), QStringLiteral("Press again to exit"))
                              : QStringLiteral("Pritisni ponovo za izlazak");
    platform::Snackbar::clear(context);
    platform::Snackbar::show(context, text, HomeDoubleBack::noticeDurationMs);
}

namespace detail {

HomeDoubleBackExitGuard::HomeDoubleBackExitGuard(QWidget *page, QWidget *parent) : QWidget(parent), m_page(page) {
    setObjectName(QStringLiteral("homeDoubleBackExitGuard"));
    frameOf(this, page);
    platform::BackGuard::install(this, [this] {
        _handleBack();
        return true;
    });
}

void HomeDoubleBackExitGuard::_handleBack() {
    if (m_rule.onBack() == HomeDoubleBack::Outcome::ShowNotice) _showSnack();
    else ShellExit::request(this);
}

void HomeDoubleBackExitGuard::_showSnack() { showPressAgainToExit(this); }

TabBackToHomeGuard::TabBackToHomeGuard(QWidget *page, const QString &tabRoot, QWidget *parent)
    : QWidget(parent), m_page(page), m_tabRoot(tabRoot) {
    setObjectName(QStringLiteral("tabBackToHomeGuard:") + tabRoot);
    frameOf(this, page);
    platform::BackGuard::install(this, [this] {
        platform::Router *router = platform::Router::of(this);
        if (!router) return true;
        if (router->canPop()) router->pop();
        else router->go(ShellTabs::rootOf(ShellTabs::home));
        return true;
    });
}

}  // namespace detail

}  // namespace shell
