/*
 * Keeps one content widget on show and replaces it when the session calls for another. Each change
 * signal runs refresh, which makes a new choice, compares its key with the one on show and swaps
 * the widget only when they differ. The choice must be stored before build runs, because build
 * reads it from the member.
 */
#include "features/settings/settings_router_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/settings/settings_slots_page.h"
#include "features/settings/tables/settings_tables_page.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/flow_not_implemented.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace settings {

namespace {

// The page is returned without a parent; adding it to the layout in refresh gives it one.
QWidget *centredText(const QString &text) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("settingsRouterMessage"));
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("settingsRouterText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

}  // namespace

SettingsRouterPage::SettingsRouterPage(core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("SettingsRouterPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&context.session(), &core::OwnerSession::changed, this, &SettingsRouterPage::refresh);
    // The signal reports later changes only, so the first content has to be built here.
    refresh();
}

void SettingsRouterPage::refresh() {
    const core::OwnerSession &session = m_context.session();
    m_choice = SettingsRouteChoice::choose(session.state(), session.selectedStore());
    // The hub keeps its selection and panes across notifications of the same store and role;
    // it follows feature switches itself.
    const auto &store = session.selectedStore();
    // Slots and Tables both leave text and message empty, so the kind number keeps them apart.
    // Path and role force a rebuild when the store or the person's role in it changes.
    const QString key = QString::number(int(m_choice.kind)) + QLatin1Char('|') + m_choice.text + QLatin1Char('|') +
                        m_choice.message + QLatin1Char('|') +
                        (store ? store->businessPath + QLatin1Char('|') + store->role : QString());
    if (m_content && key == m_shownKey) return;
    m_shownKey = key;
    // Deletion waits for the event loop, since the old content may itself have set off the signal
    // being handled. Hiding it at once keeps it from showing beside the new one.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = build();
    layout()->addWidget(m_content);
}

QWidget *SettingsRouterPage::build() const {
    const auto &store = m_context.session().selectedStore();
    switch (m_choice.kind) {
    case SettingsRouteChoice::Kind::NoAccess:
    case SettingsRouteChoice::Kind::NoStore: return centredText(m_choice.text);
    // The store can be dereferenced here and in the next case because choose returns these kinds
    // only when there is one, and refresh calls build right after choosing.
    case SettingsRouteChoice::Kind::Slots: return new SettingsSlotsPage(m_context, *store);
    case SettingsRouteChoice::Kind::Tables: return new tables::SettingsTablesPage(m_context, *store);
    case SettingsRouteChoice::Kind::FlowNotImplemented: break;
    }
    return new detail::FlowNotImplemented(m_choice.title, m_choice.message, m_choice.flow, m_choice.businessId);
}

namespace detail {

FlowNotImplemented::FlowNotImplemented(const QString &title, const QString &message, const QString &flow,
                                       const QString &businessId, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settingsFlowNotImplemented"));
    // The last argument is two lines of detail, the business id above the flow.
    platform::layOutFlowNotImplemented(this, title, message,
                                       QStringLiteral("Business: ") + businessId + QStringLiteral("\nFlow: ") + flow);
}

}  // namespace detail

}  // namespace settings
