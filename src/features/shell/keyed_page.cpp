#include "features/shell/keyed_page.h"

#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/theme/theme_manager.h"
#include "features/shell/shell_locations.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_scope.h"

#include <QtWidgets/QVBoxLayout>

namespace shell {

KeyedPage::KeyedPage(const platform::RouteState &state, Builder builder, Key key, QWidget *parent)
    : QWidget(parent), m_state(state), m_builder(std::move(builder)), m_kind(key) {
    setObjectName(QStringLiteral("keyedPage:") + state.fullPath);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (platform::AppScope *scope = platform::AppScope::of(this)) {
        if (auto *locale = scope->get<core::AppLocaleManager>())
            connect(locale, &core::AppLocaleManager::changed, this, &KeyedPage::refresh);
        if (m_kind == Key::Shell) {
            if (auto *theme = scope->get<core::ThemeManager>())
                connect(theme, &core::ThemeManager::changed, this, &KeyedPage::refresh);
            if (auto *session = scope->get<core::OwnerSession>())
                connect(session, &core::OwnerSession::changed, this, &KeyedPage::refresh);
        }
    }
    m_key = currentKey();
    build();
}

QString KeyedPage::currentKey() const {
    platform::AppScope *scope = platform::AppScope::of(this);
    // The language of the localisation scope, which the root view switches before pages hear of
    // the change.
    const auto l10n = l10n::AppLocalizations::of(this);
    const QString language = l10n ? l10n->localeName() : QString();
    if (m_kind == Key::LanguageOnly) return language;
    auto *theme = scope ? scope->get<core::ThemeManager>() : nullptr;
    auto *session = scope ? scope->get<core::OwnerSession>() : nullptr;
    std::optional<QString> businessPath;
    if (session && session->selectedStore()) businessPath = session->selectedStore()->businessPath;
    return shellContentKey(m_state.location, theme ? theme->isDark() : true, businessPath) + u'|' + language;
}

void KeyedPage::refresh() {
    const QString key = currentKey();
    if (key == m_key) return;
    m_key = key;
    build();
}

void KeyedPage::build() {
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
        m_page = nullptr;
    }
    m_page = m_builder(m_state);
    if (!m_page) m_page = new QWidget;
    layout()->addWidget(m_page);
}

}  // namespace shell
