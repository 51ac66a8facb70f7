/*
 * Keeps one child widget in step with the session. The constructor and the session's changed
 * signal both lead to refresh, which asks ReportsRouteChoice for a new value, compares it with the
 * one on show and swaps the child when they differ.
 */
#include "features/reports/reports_router_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/reports/reports_home_page.h"
#include "platform/ui/flow_not_implemented.h"
#include "platform/ui/text_labels.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace reports {

ReportsRouterPage::ReportsRouterPage(core::AppContext &context, QWidget *parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("reportsRouterPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&context.session(), &core::OwnerSession::changed, this, &ReportsRouterPage::refresh);
    refresh();
}

void ReportsRouterPage::refresh() {
    const core::OwnerSession &session = m_context.session();
    const ReportsRouteChoice next =
        ReportsRouteChoice::choose(session.state(), session.selectedStore(), *m_context.localizations());
    // On the first call m_content is null, so a page is built whatever m_choice holds. Later an
    // equal choice keeps the widget, and with it what the user has set there.
    if (m_content && next == m_choice) return;
    m_choice = next;
    if (m_content) {
        // deleteLater leaves the old page alive until control returns to the event loop, so it is
        // hidden and taken out of the layout first and does not share the tab with the new one.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = build(m_choice);
    layout()->addWidget(m_content);
}

QWidget *ReportsRouterPage::build(const ReportsRouteChoice &c) {
    switch (c.kind) {
    case ReportsRouteChoice::Kind::Home: return new ReportsHomePage(m_context, c.business);
    case ReportsRouteChoice::Kind::FlowNotImplemented: {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("reportsFlowNotImplemented"));
        platform::layOutFlowNotImplemented(page, c.title, c.message, QString(), 16);
        return page;
    }
    case ReportsRouteChoice::Kind::NoAccess:
    case ReportsRouteChoice::Kind::NoStore: break;
    }
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reportsRouterMessage"));
    auto *layout = new QVBoxLayout(page);
    QLabel *label = platform::plainLabel(c.text, QStringLiteral("reportsRouterText"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

}  // namespace reports
