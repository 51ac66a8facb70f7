/*
 * Shows one child page at a time, chosen from the session. Each change of the session runs
 * refresh(), which asks ClientsRouteChoice for the current choice, compares its key with the one
 * on screen and has build() make a new page only if they differ. The constructor calls refresh()
 * itself, as the signal reports only later changes.
 */
#include "features/clients/clients_router_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/clients/clients_index_page.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/flow_not_implemented.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace clients {

namespace {

QWidget *centredText(const QString &text) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("clientsRouterMessage"));
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("clientsRouterText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

QWidget *flowNotImplemented(const ClientsRouteChoice &c, bool english) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("clientsFlowNotImplemented"));
    // Title and message arrive localised; only these details are put together here, for example
    // "Business: b42" and "Flow: tables" on two lines.
    const QString details = (english ? QStringLiteral("Business: ") : QStringLiteral("Biznis: ")) + c.businessId +
                            QStringLiteral("\nFlow: ") + c.flow;
    platform::layOutFlowNotImplemented(page, c.title, c.message, details);
    return page;
}

}  // namespace

ClientsRouterPage::ClientsRouterPage(core::AppContext &context, QWidget *parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("clientsRouterPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&context.session(), &core::OwnerSession::changed, this, &ClientsRouterPage::refresh);
    refresh();
}

void ClientsRouterPage::refresh() {
    const core::OwnerSession &session = m_context.session();
    m_choice = ClientsRouteChoice::choose(session.state(), session.selectedStore(), *m_context.localizations());
    // The same business keeps its page (and its search and selection) across other session news.
    const QString key = QString::number(int(m_choice.kind)) + QLatin1Char('|') + m_choice.cityCollection +
                        QLatin1Char('|') + m_choice.businessId + QLatin1Char('|') + m_choice.text + m_choice.message;
    // m_content is null before the first build, when a page must be made whatever the key. For a
    // client book in cityA with id b42 the key is "2|cityA|b42|", since text and message are
    // empty; for other flows the message carries the flow's name, so a changed flow rebuilds the
    // notice.
    if (m_content && key == m_shownKey) return;
    m_shownKey = key;
    if (m_content) {
        // Until the event loop deletes it, the old page is still in the layout; hidden, it takes
        // no room beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = build(m_choice);
    layout()->addWidget(m_content);
}

QWidget *ClientsRouterPage::build(const ClientsRouteChoice &c) {
    switch (c.kind) {
    case ClientsRouteChoice::Kind::NoAccess:
    case ClientsRouteChoice::Kind::NoStore: return centredText(c.text);
    case ClientsRouteChoice::Kind::ClientsIndex:
        return new ClientsIndexPage(m_context, base::BusinessPath::fromCityCollection(c.cityCollection, c.businessId));
    case ClientsRouteChoice::Kind::FlowNotImplemented: break;
    }
    return flowNotImplemented(c, m_context.localizations()->isEnglish());
}

}  // namespace clients
