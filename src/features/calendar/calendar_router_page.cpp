#include "features/calendar/calendar_router_page.h"

#include "core/auth/owner_session.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/icon.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

using l10n::AppLocalizations;

namespace {

QString invalidPathMessage(const l10n::AppLocalizations &l10n, const QString &businessPath) {
    return l10n.text(QStringLiteral("Neispravan businessPath.\nOčekujem format \"collection/docId\".\nDobijeno: \""),
                     QStringLiteral("Invalid businessPath.\nExpected format \"collection/docId\".\nReceived: \"")) +
           businessPath + u'"';
}

QString flowMessage(const l10n::AppLocalizations &l10n, const QString &flow) {
    if (flow == QLatin1String("date"))
        return l10n.text(QStringLiteral("Ova lokacija koristi \"date\" flow.\nDesktop kalendar za date još nije implementiran."),
                         QStringLiteral("This location uses the \"date\" flow.\nDesktop calendar for date is not implemented yet."));
    if (flow == QLatin1String("contact"))
        return l10n.text(
            QStringLiteral("Ova lokacija koristi \"contact\" flow.\nDesktop kalendar za contact još nije implementiran."),
            QStringLiteral("This location uses the \"contact\" flow.\nDesktop calendar for contact is not implemented yet."));
    return l10n.text(QStringLiteral("Nepoznat flow \""), QStringLiteral("Unknown flow \"")) + flow +
           l10n.text(QStringLiteral("\".\nTreba dodati podršku u CalendarRouterPage."),
                     QStringLiteral("\".\nSupport needs to be added in CalendarRouterPage."));
}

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

CalendarRouterPage::Choice CalendarRouterPage::choose(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                                      const l10n::AppLocalizations &l10n) {
    Choice c;
    if (state != core::OwnerState::allowed) {
        c.kind = Choice::Kind::NoAccess;
        c.text = l10n.text(QStringLiteral("Nisi prijavljen ili nemaš pristup."),
                           QStringLiteral("You are not signed in or do not have access."));
        return c;
    }
    if (!store) {
        c.kind = Choice::Kind::NoStore;
        c.text = l10n.text({.bs = QStringLiteral("Izaberi lokaciju u Home."),
                            .en = QStringLiteral("Select a location in Home."),
                            .sr = QStringLiteral("Izaberi lokaciju na početnoj strani."),
                            .srLatn = QStringLiteral("Izaberi lokaciju na početnoj strani.")});
        return c;
    }
    const QStringList parts =
        base::BusinessPath::parse(store->businessPath, base::BusinessPath::Parts::NonBlank).parts();
    const QString lastPart = base::BusinessPath::parse(store->businessPath).businessId();
    c.title = l10n.text(QStringLiteral("Kalendar"), QStringLiteral("Calendar"));
    c.flow = store->flow;
    if (parts.size() < 2) {
        c.kind = Choice::Kind::FlowNotImplemented;
        c.message = invalidPathMessage(l10n, store->businessPath);
        c.businessId = lastPart;
        return c;
    }
    if (store->flow == core::StoreFlow::slotsFlow()) {
        c.kind = Choice::Kind::SlotsCalendar;
        c.cityCollection = parts.at(0);
        c.businessId = parts.at(1);
        c.displayName = store->displayName;
        c.categorySlug = store->categorySlug;
        c.categoryName = store->categoryName;
        c.dense = store->calendarLayoutMode == core::CalendarLayoutMode::dense();
        return c;
    }
    if (store->flow == core::StoreFlow::tablesFlow()) {
        c.kind = Choice::Kind::TablesDashboard;
        c.cityCollection = base::BusinessPath::cityCollectionOf(store->citySlug());
        c.businessId = lastPart;
        return c;
    }
    c.kind = Choice::Kind::FlowNotImplemented;
    c.message = flowMessage(l10n, store->flow);
    c.businessId = lastPart;
    return c;
}

CalendarRouterPage::CalendarRouterPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarRouterPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (platform::AppScope *scope = platform::AppScope::of(this))
        if (auto *session = scope->get<core::OwnerSession>())
            connect(session, &core::OwnerSession::changed, this, &CalendarRouterPage::refresh);
    refresh();
}

void CalendarRouterPage::refresh() {
    platform::AppScope *scope = platform::AppScope::of(this);
    auto *session = scope ? scope->get<core::OwnerSession>() : nullptr;
    const auto l10n = l10n::AppLocalizations::of(this);
    const l10n::AppLocalizationsBs fallback;
    m_choice = choose(session ? session->state() : core::OwnerState::signedOut,
                      session ? session->selectedStore() : std::nullopt, l10n ? *l10n : fallback);
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = build(m_choice);
    layout()->addWidget(m_content);
}

QWidget *CalendarRouterPage::build(const Choice &c) const {
    const auto l10n = l10n::AppLocalizations::of(this);
    const auto note = l10n && l10n->isEnglish() ? platform::PlaceholderPage::NoteLanguage::English
                                                : platform::PlaceholderPage::NoteLanguage::Bosnian;
    switch (c.kind) {
    case Choice::Kind::NoAccess:
    case Choice::Kind::NoStore:
        return centredText(c.text);
    case Choice::Kind::SlotsCalendar:
        return new platform::PlaceholderPage(
            QStringLiteral("CalendarSlotsDesktopPage"),
            {c.cityCollection, c.businessId, c.displayName, c.categorySlug, c.categoryName,
             c.dense ? QStringLiteral("dense") : QStringLiteral("standard")},
            note);
    case Choice::Kind::TablesDashboard:
        return new platform::PlaceholderPage(QStringLiteral("TablesDashboardPage"), {c.cityCollection, c.businessId}, note);
    case Choice::Kind::FlowNotImplemented:
        break;
    }
    return new detail::FlowNotImplemented(c.title, c.message, c.flow, c.businessId);
}

namespace detail {

FlowNotImplemented::FlowNotImplemented(const QString &title_, const QString &message_, const QString &flow_,
                                       const QString &businessId_, QWidget *parent)
    : QWidget(parent), title(title_), message(message_), flow(flow_), businessId(businessId_) {
    setObjectName(QStringLiteral("flowNotImplemented"));
    const auto l10n = l10n::AppLocalizations::of(this);
    const bool english = l10n && l10n->isEnglish();
    const platform::ThemeTokens &t = platform::ThemeTokens::current();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new platform::AppBar(title));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch();
    auto *icon = new platform::Icon(QStringLiteral("info"), 40);
    icon->setColor(t.primary);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("flowMessage"));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setTextFormat(Qt::PlainText);
    QFont large = messageLabel->font();
    large.setPixelSize(16);
    messageLabel->setFont(large);
    column->addWidget(messageLabel);
    auto *details = new QLabel((english ? QStringLiteral("Business: ") : QStringLiteral("Biznis: ")) + businessId +
                               QStringLiteral("\nFlow: ") + flow);
    details->setObjectName(QStringLiteral("flowDetails"));
    details->setAlignment(Qt::AlignCenter);
    details->setTextFormat(Qt::PlainText);
    QFont small = details->font();
    small.setPixelSize(12);
    details->setFont(small);
    QColor faded = t.onSurface;
    faded.setAlphaF(0.7);
    details->setStyleSheet(QStringLiteral("color: %1;").arg(faded.name(QColor::HexArgb)));
    column->addWidget(details);
    column->addStretch();
    layout->addWidget(body, 1);
}

}  // namespace detail

}  // namespace calendar
