/*
 * Frames the pages with a sidebar and a content card, and answers back requests for the whole
 * frame. WindowsNav derives its display state in refresh() from the router, session, theme and
 * full-screen switch, and the change signals of these sources all lead there. A sidebar click only
 * moves the router; the selection follows when the location change comes back through refresh().
 * BaseShell wraps WindowsNav and adds the back rule.
 */
#include "features/shell/base_shell.h"

#include "app/desktop_layout.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/theme_manager.h"
#include "features/shell/back_guards.h"
#include "features/shell/desktop_shell_controller.h"
#include "features/shell/shell_locations.h"
#include "features/shell/sidebar.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/decorations.h"
#include "platform/ui/router.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace shell {

WindowsNav::WindowsNav(core::AppContext &context, QWidget *child, QWidget *parent)
    : QWidget(parent), m_context(context), m_child(child) {
    setObjectName(QStringLiteral("windowsNav"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Read before the sidebar is built, because its constructor takes the index.
    m_selectedIndex = detail::locationToIndex(location());
    m_sidebar = new Sidebar(
        context, m_selectedIndex, [this](int index) { onSidebarSelected(index); }, false);
    m_layout->addWidget(m_sidebar);

    // The card's margin is its own: the sidebar keeps its margin on every side.
    m_cardHost = new QWidget;
    m_cardHost->setObjectName(QStringLiteral("shellContentArea"));
    auto *hostLayout = new QVBoxLayout(m_cardHost);
    hostLayout->setSpacing(0);
    m_card = new QFrame;
    m_card->setObjectName(QStringLiteral("shellContentCard"));
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    cardLayout->setSpacing(0);
    if (child) cardLayout->addWidget(child);
    hostLayout->addWidget(m_card);
    m_layout->addWidget(m_cardHost, 1);

    connect(&context.session(), &core::OwnerSession::changed, this, &WindowsNav::refresh);
    connect(&context.theme(), &core::ThemeManager::changed, this, &WindowsNav::refresh);
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, &WindowsNav::refresh);
    connect(&context.get<DesktopShellController>().calendarFullScreen, &platform::ChangeNotifier::changed, this,
            &WindowsNav::refresh);
    connect(&context.router(), &platform::Router::locationChanged, this, &WindowsNav::refresh);
    // The signals report later changes only, so the first state is applied here, once the sidebar,
    // host and card that refresh() touches all exist.
    refresh();
}

QString WindowsNav::location() const { return m_context.router().location(); }

// Works from m_fullScreen and m_dense as refresh() last set them. The left margin stays 0 because
// the sidebar brings its own; in dense mode the result is (0, 4, 4, 4).
QMargins WindowsNav::contentMargins() const {
    if (m_fullScreen) return {};
    const int m = m_dense ? 4 : int(app::DesktopLayout::of(this).shellMargin());
    return QMargins(0, m, m, m);
}

void WindowsNav::refresh() {
    const QString loc = location();
    m_selectedIndex = detail::locationToIndex(loc);

    const std::optional<core::StoreContext> store = m_context.session().selectedStore();

    // Both flags must be set before contentMargins() is called below. Without a selected store the
    // layout is never dense.
    m_dense = m_selectedIndex == ShellTabs::calendar && store &&
              store->calendarLayoutMode == core::CalendarLayoutMode::dense();
    // The switch can stay on while another tab is open; testing the tab as well brings the sidebar
    // back there and restores full screen on return.
    m_fullScreen =
        m_selectedIndex == ShellTabs::calendar && m_context.get<DesktopShellController>().calendarFullScreen.value();
    m_contentKey = shellContentKey(loc, m_context.theme().isDark(),
                                   store ? std::optional<QString>(store->businessPath) : std::nullopt);

    m_sidebar->setSelectedIndex(m_selectedIndex);
    m_sidebar->setDense(m_dense);
    m_sidebar->setVisible(!m_fullScreen);
    m_sidebar->refresh();

    m_cardHost->layout()->setContentsMargins(contentMargins());
    // The one-pixel inset keeps the page off the card's edge; in full screen the page fills the
    // card completely.
    const int inset = m_fullScreen ? 0 : 1;
    m_card->layout()->setContentsMargins(inset, inset, inset, inset);
    platform::setFrameRole(m_card, m_fullScreen ? QStringLiteral("shellCardFull") : QStringLiteral("shellCard"));
}

void WindowsNav::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The metrics change only at the breakpoints.
    if (contentMargins() != m_cardHost->layout()->contentsMargins()) refresh();
}

void WindowsNav::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The refresh in the constructor ran before BaseShell placed this widget in its layout, so the
    // window metrics may differ once it is shown.
    refresh();
}

void WindowsNav::onSidebarSelected(int index) { m_context.router().go(ShellTabs::rootOf(index)); }

// ---------------------------------------------------------------------------------------------

BaseShell::BaseShell(core::AppContext &context, QWidget *child, QWidget *parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("baseShell"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_nav = new WindowsNav(context, child);
    layout->addWidget(m_nav);
    // onWillPop() answers false for a request it has taken, while the guard expects true for that,
    // hence the negation.
    platform::BackGuard::install(this, [this] { return !onWillPop(); });
}

QString BaseShell::loc() const { return m_context.router().location(); }

// On the home page the first request shows the notice and a second within the window exits;
// elsewhere the router goes home. The shell itself is never popped.
bool BaseShell::onWillPop() {
    if (detail::isHome(loc())) {
        if (m_homeBack.onBack() == HomeDoubleBack::Outcome::ShowNotice) showPressAgainToExit(this, m_context);
        else ShellExit::request(this);
        return false;
    }
    m_context.router().go(ShellTabs::rootOf(ShellTabs::home));
    return false;
}

}  // namespace shell
