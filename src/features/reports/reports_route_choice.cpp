/*
 * Turns a session state and an optional store into the value that says which page the reports tab
 * shows. The checks run from the session to the store and return at the first one that fails, so
 * the home page is reached only when they have passed. Nothing is kept between calls.
 */
#include "features/reports/reports_route_choice.h"

#include "core/auth/owner_doc.h"
#include "l10n/app_localizations.h"

#include <QtCore/QStringList>

namespace reports {

ReportsRouteChoice ReportsRouteChoice::choose(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                              const l10n::AppLocalizations &l10n) {
    ReportsRouteChoice c;
    const QString noAccess = l10n.text(QStringLiteral("Nisi prijavljen ili nemaš pristup."),
                                       QStringLiteral("You are not signed in or do not have access."));
    if (state != core::OwnerState::allowed) {
        c.text = noAccess;
        return c;
    }
    if (!store) {
        c.kind = Kind::NoStore;
        c.text = l10n.text(QStringLiteral("Izaberi lokaciju u Home."), QStringLiteral("Select a location in Home."));
        return c;
    }
    // Same text as for a session that is not allowed; kind still has its default, NoAccess.
    if (!store->canAccessReports()) {
        c.text = noAccess;
        return c;
    }
    if (store->flow != core::StoreFlow::slotsFlow()) {
        c.kind = Kind::FlowNotImplemented;
        c.title = l10n.text(QStringLiteral("Izvještaji"), QStringLiteral("Reports"));
        c.message = l10n.text(QStringLiteral("Ovaj flow još nije implementiran."),
                              QStringLiteral("This flow is not implemented yet."));
        return c;
    }
    c.kind = Kind::Home;
    c.business = store->business();
    return c;
}

}  // namespace reports
