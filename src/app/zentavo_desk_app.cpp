#include "app/zentavo_desk_app.h"

#include "app/app_router.h"
#include "app/reservation_runtime_gate.h"
#include "app/windows_update_gate.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/theme/apply_app_theme.h"
#include "core/theme/theme_manager.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/router.h"

#include <QtWidgets/QVBoxLayout>

namespace app {

namespace {

// Every page is shown behind the gates; the router wraps its whole output once, so the gates
// live as long as the router's view and check once rather than for every page.
QWidget *wrapWithGates(QWidget *routerOutput) { return new WindowsUpdateGate(new ReservationRuntimeGate(routerOutput)); }

}  // namespace

ZentavoDeskApp::ZentavoDeskApp(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zentavoDeskApp"));
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    platform::AppScope *scope = platform::AppScope::of(this);
    m_theme = scope ? scope->get<core::ThemeManager>() : nullptr;
    m_locale = scope ? scope->get<core::AppLocaleManager>() : nullptr;
    m_session = scope ? scope->get<core::OwnerSession>() : nullptr;
    // Connected before any page exists, so the theme and the language are switched before the
    // pages that follow them are made anew.
    if (m_theme) connect(m_theme, &core::ThemeManager::changed, this, &ZentavoDeskApp::refresh);
    if (m_locale) connect(m_locale, &core::AppLocaleManager::changed, this, &ZentavoDeskApp::refresh);
    refresh();

    m_router = AppRouter::create(m_session);
    m_router->setOutputWrapper(wrapWithGates);
    m_view = m_router->view();
    layout->addWidget(m_view);
}

QString ZentavoDeskApp::title() { return QStringLiteral("Zentavo Owner"); }

void ZentavoDeskApp::refresh() {
    applyTheme();
    applyLocale();
}

void ZentavoDeskApp::applyTheme() {
    // Dark unless the user chose light; the system's mode is not followed.
    const bool dark = m_theme ? m_theme->isDark() : true;
    if (int(dark) == m_appliedDark) return;
    m_appliedDark = int(dark);
    core::applyAppTheme(dark);
}

void ZentavoDeskApp::applyLocale() {
    const std::optional<QLocale> chosen = m_locale ? m_locale->locale() : std::nullopt;
    const QLocale resolved = l10n::resolveAppLocale(chosen);
    if (resolved.bcp47Name() == m_appliedLocale && l10n::AppLocalizations::of(this)) return;
    m_appliedLocale = resolved.bcp47Name();
    l10n::AppLocalizationsScope::install(this, resolved);
    QLocale::setDefault(resolved);
}

}  // namespace app
