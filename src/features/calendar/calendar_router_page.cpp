/*
 * Keeps one content widget in the calendar tab and swaps it when the session changes. Each change
 * signal runs refresh(), which asks CalendarRouteChoice for a new choice and then either hands new
 * values to the slot calendar already on screen or replaces the content with what build() makes.
 * m_choice is updated on both ways, so choice() matches what is shown.
 */
#include "features/calendar/calendar_router_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "features/calendar/tables/tables_dashboard_page.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/flow_not_implemented.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace {

QWidget *centredText(const QString &text) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("calendarRouterMessage"));
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("calendarRouterText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

}  // namespace

CalendarRouterPage::CalendarRouterPage(core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("calendarRouterPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout has to exist before refresh() runs, because refresh() adds the content to it. The
    // call after the connection fills the page at once instead of waiting for the first change.
    connect(&context.session(), &core::OwnerSession::changed, this, &CalendarRouterPage::refresh);
    refresh();
}

void CalendarRouterPage::refresh() {
    const core::OwnerSession &session = m_context.session();
    m_choice = Choice::choose(session.state(), session.selectedStore(), *m_context.localizations());
    // The calendar of a store stays while the session changes around it: a new business only
    // gives its screen new values (and so a new controller).
    if (auto *page = qobject_cast<CalendarSlotsDesktopPage *>(m_content);
        page && m_choice.kind == Choice::Kind::SlotsCalendar) {
        // Reached only if the page on screen and the new choice are both slot calendars. The other
        // kinds are built anew on each change, even if the choice came out the same.
        page->shell()->setValues({base::BusinessPath::fromCityCollection(m_choice.cityCollection, m_choice.businessId),
                                  m_choice.displayName, m_choice.categorySlug, m_choice.categoryName, m_choice.dense});
        return;
    }
    // Deletion waits for the event loop, which lets a signal handler of the old page finish first;
    // hiding it keeps it from showing beside its successor until then.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = build(m_choice);
    layout()->addWidget(m_content);
}

// Returns a widget without a parent; adding it to the layout in refresh() gives it one, and with
// it an owner.
QWidget *CalendarRouterPage::build(const Choice &c) const {
    const bool english = m_context.localizations()->isEnglish();
    switch (c.kind) {
    case Choice::Kind::NoAccess:
    case Choice::Kind::NoStore: return centredText(c.text);
    case Choice::Kind::SlotsCalendar:
        return new CalendarSlotsDesktopPage(
            m_context, {base::BusinessPath::fromCityCollection(c.cityCollection, c.businessId), c.displayName,
                        c.categorySlug, c.categoryName, c.dense});
    case Choice::Kind::TablesDashboard:
        return new TablesDashboardPage(m_context,
                                       base::BusinessPath::fromCityCollection(c.cityCollection, c.businessId));
    // Leaves the switch for the return at the end, which also gives the function a result on every
    // path.
    case Choice::Kind::FlowNotImplemented: break;
    }
    return new detail::FlowNotImplemented(c.title, c.message, c.flow, c.businessId, english);
}

namespace detail {

// The parameters end in an underscore because the public members have the plain names. The details
// take two lines, for example "Business: b1" and "Flow: date".
FlowNotImplemented::FlowNotImplemented(const QString &title_, const QString &message_, const QString &flow_,
                                       const QString &businessId_, bool english, QWidget *parent)
    : QWidget(parent), title(title_), message(message_), flow(flow_), businessId(businessId_) {
    setObjectName(QStringLiteral("flowNotImplemented"));
    const QString details = (english ? QStringLiteral("Business: ") : QStringLiteral("Biznis: ")) + businessId +
                            QStringLiteral("\nFlow: ") + flow;
    platform::layOutFlowNotImplemented(this, title, message, details, 16);
}

}  // namespace detail

}  // namespace calendar
