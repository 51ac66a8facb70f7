/*
 * Turns a session state, an optional store and the localized texts into a plain value that tells
 * the calendar tab what to show; no widget is made here. choose() tests in a fixed order and
 * returns at the first case that settles it: access, then a selected store, then the shape of the
 * store's path, then its flow. The helpers before it word the notices for a malformed path and for
 * a flow without a page.
 */
#include "features/calendar/calendar_route_choice.h"

#include "l10n/app_localizations.h"
#include "shared/base/business_path.h"

#include <QtCore/QStringList>

namespace calendar {

namespace {

// The path is quoted unchanged, so stray characters in it can be seen; an empty path ends the
// notice with a bare pair of quotes.
QString invalidPathMessage(const l10n::AppLocalizations &l10n, const QString &businessPath) {
    return l10n.text(QStringLiteral("Neispravan businessPath.\nOčekujem format \"collection/docId\".\nDobijeno: \""),
                     QStringLiteral("Invalid businessPath.\nExpected format \"collection/docId\".\nReceived: \"")) +
           businessPath + u'"';
}

// Known flows have their own text; for another one the name is set between two translated halves,
// so "abc" reads: Unknown flow "abc".
QString flowMessage(const l10n::AppLocalizations &l10n, const QString &flow) {
    if (flow == QLatin1String("date"))
        return l10n.text(
            QStringLiteral("Ova lokacija koristi \"date\" flow.\nDesktop kalendar za date još nije implementiran."),
            QStringLiteral("This location uses the \"date\" flow.\nDesktop calendar for date is not implemented yet."));
    if (flow == QLatin1String("contact"))
        return l10n.text(
            QStringLiteral(
                "Ova lokacija koristi \"contact\" flow.\nDesktop kalendar za contact još nije implementiran."),
            QStringLiteral(
                "This location uses the \"contact\" flow.\nDesktop calendar for contact is not implemented yet."));
    return l10n.text(QStringLiteral("Nepoznat flow \""), QStringLiteral("Unknown flow \"")) + flow +
           l10n.text(QStringLiteral("\".\nTreba dodati podršku u CalendarRouterPage."),
                     QStringLiteral("\".\nSupport needs to be added in CalendarRouterPage."));
}

}  // namespace

CalendarRouteChoice CalendarRouteChoice::choose(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                                const l10n::AppLocalizations &l10n) {
    CalendarRouteChoice c;
    // Tested before the store, so a store that is still selected has no effect while access is
    // missing.
    if (state != core::OwnerState::allowed) {
        c.kind = Kind::NoAccess;
        c.text = l10n.text(QStringLiteral("Nisi prijavljen ili nemaš pristup."),
                           QStringLiteral("You are not signed in or do not have access."));
        return c;
    }
    // Has to come before the first use of store->, which needs a value.
    if (!store) {
        c.kind = Kind::NoStore;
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
    // Comes before the flow tests: a path with a single part such as "salons" gets the path notice
    // even in a slots store, and parts.at(0) and parts.at(1) are in range below. The notice shares
    // its kind with unsupported flows; only the message differs.
    if (parts.size() < 2) {
        c.kind = Kind::FlowNotImplemented;
        c.message = invalidPathMessage(l10n, store->businessPath);
        c.businessId = lastPart;
        return c;
    }
    if (store->flow == core::StoreFlow::slotsFlow()) {
        c.kind = Kind::SlotsCalendar;
        c.cityCollection = parts.at(0);
        c.businessId = parts.at(1);
        c.displayName = store->displayName;
        c.categorySlug = store->categorySlug;
        c.categoryName = store->categoryName;
        c.dense = store->calendarLayoutMode == core::CalendarLayoutMode::dense();
        return c;
    }
    // The collection comes from the store's city slug here, while the slots case takes it from the
    // path.
    if (store->flow == core::StoreFlow::tablesFlow()) {
        c.kind = Kind::TablesDashboard;
        c.cityCollection = base::BusinessPath::cityCollectionOf(store->citySlug());
        c.businessId = lastPart;
        return c;
    }
    c.kind = Kind::FlowNotImplemented;
    c.message = flowMessage(l10n, store->flow);
    c.businessId = lastPart;
    return c;
}

}  // namespace calendar
