/*
 * Holds one page made by a builder and replaces it when a key string changes. The change signals
 * lead to refresh(), which compares the new key with the stored one, so a signal that leaves the
 * key alone keeps the page and its state.
 */
#include "features/shell/keyed_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/theme/theme_manager.h"
#include "features/shell/shell_locations.h"
#include "l10n/app_localizations.h"

#include <QtWidgets/QVBoxLayout>

namespace shell {

KeyedPage::KeyedPage(core::AppContext &context, const platform::RouteState &state, Builder builder, Key key,
                     QWidget *parent)
    : QWidget(parent), m_context(context), m_state(state), m_builder(std::move(builder)), m_kind(key) {
    setObjectName(QStringLiteral("keyedPage:") + state.fullPath);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&context.locale(), &core::AppLocaleManager::changed, this, &KeyedPage::refresh);
    // A LanguageOnly page does not listen here, since neither theme nor session is part of its
    // key.
    if (m_kind == Key::Shell) {
        connect(&context.theme(), &core::ThemeManager::changed, this, &KeyedPage::refresh);
        connect(&context.session(), &core::OwnerSession::changed, this, &KeyedPage::refresh);
    }
    m_key = currentKey();
    build();
}

QString KeyedPage::currentKey() const {
    // The language of the context's localisation, which the root view switches before pages
    // hear of the change.
    const QString language = m_context.localizations()->localeName();
    if (m_kind == Key::LanguageOnly) return language;
    const core::OwnerSession &session = m_context.session();
    std::optional<QString> businessPath;
    if (session.selectedStore()) businessPath = session.selectedStore()->businessPath;
    return shellContentKey(m_state.location, m_context.theme().isDark(), businessPath) + u'|' + language;
}

void KeyedPage::refresh() {
    const QString key = currentKey();
    if (key == m_key) return;
    // Stored before building, so a refresh set off while the builder runs finds an equal key and
    // does not build again.
    m_key = key;
    build();
}

void KeyedPage::build() {
    if (m_page) {
        m_page->hide();
        // Deletion waits for the event loop because the change may have started in a handler of
        // this very page; hiding removes it from view at once.
        m_page->deleteLater();
        m_page = nullptr;
    }
    m_page = m_builder(m_state);
    // A builder that returns null gets an empty widget, so the layout always receives a page.
    if (!m_page) m_page = new QWidget;
    layout()->addWidget(m_page);
}

}  // namespace shell
