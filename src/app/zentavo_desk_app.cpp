#include "app/zentavo_desk_app.h"

#include "app/app_router.h"
#include "app/reservation_runtime_gate.h"
#include "app/windows_update_gate.h"
#include "core/app_context.h"
#include "core/local/app_locale_manager.h"
#include "core/theme/apply_app_theme.h"
#include "core/theme/theme_manager.h"
#include "l10n/app_localizations.h"
#include "l10n/qt_translations.h"
#include "platform/docs/firestore.h"
#include "platform/net/network_texts.h"
#include "platform/ui/router.h"
#include "platform/ui/snackbar.h"

#include <QtWidgets/QVBoxLayout>

namespace app {

ZentavoDeskApp::ZentavoDeskApp(core::AppContext &context, QWidget *parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("zentavoDeskApp"));
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Connected before any page exists, so the theme and the language are switched before the
    // pages that follow them are made anew.
    connect(&context.theme(), &core::ThemeManager::changed, this, &ZentavoDeskApp::refresh);
    connect(&context.locale(), &core::AppLocaleManager::changed, this, &ZentavoDeskApp::refresh);
    refresh();

    m_router = AppRouter::create(context, this);
    // Every page is shown behind the gates; the router wraps its whole output once, so the gates
    // live as long as the router's view and check once rather than for every page.
    core::AppContext *ctx = &context;
    m_router->setOutputWrapper([ctx](QWidget *output) -> QWidget * {
        return new WindowsUpdateGate(new ReservationRuntimeGate(output), ctx->firestore());
    });
    m_view = m_router->view();
    layout->addWidget(m_view);

    // Said once where the user works while the backend is out of reach (the live views would
    // look current otherwise), and taken away when it is back.
    connect(&context.firestore(), &docs::Firestore::liveUpdatesLost, this,
            [this] { m_liveUpdatesNotice = platform::Snackbar::show(this, platform::liveUpdatesLostText(), 0); });
    connect(&context.firestore(), &docs::Firestore::liveUpdatesBack, this, [this] {
        if (m_liveUpdatesNotice && platform::Snackbar::current(this) == m_liveUpdatesNotice)
            platform::Snackbar::removeCurrent(this);
        m_liveUpdatesNotice = nullptr;
    });
}

// The pages go before the router they use, and the context forgets the router.
ZentavoDeskApp::~ZentavoDeskApp() {
    delete m_view.data();
    if (m_context.hasRouter() && &m_context.router() == m_router.data()) m_context.setRouter(nullptr);
    delete m_router.data();
}

QString ZentavoDeskApp::title() { return QStringLiteral("Zentavo Owner"); }

void ZentavoDeskApp::refresh() {
    applyTheme();
    applyLocale();
}

void ZentavoDeskApp::applyTheme() {
    // Dark unless the user chose light; the system's mode is not followed.
    const bool dark = m_context.theme().isDark();
    if (int(dark) == m_appliedDark) return;
    m_appliedDark = int(dark);
    core::applyAppTheme(dark);
}

void ZentavoDeskApp::applyLocale() {
    const QLocale resolved = l10n::resolveAppLocale(m_context.locale().locale());
    if (resolved.bcp47Name() == m_appliedLocale) return;
    m_appliedLocale = resolved.bcp47Name();
    m_context.setLocalizations(l10n::detail::AppLocalizationsDelegate().load(resolved));
    QLocale::setDefault(resolved);
    l10n::QtTranslations::apply(resolved);
}

}  // namespace app
