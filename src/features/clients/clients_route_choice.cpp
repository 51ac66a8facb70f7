/*
 * Turns the session state and the selected store into one value that says which screen to show,
 * with its texts already localised. The checks run in order, access, then store, then flow, and
 * the first that fails decides; fields not filled by then stay empty.
 */
#include "features/clients/clients_route_choice.h"

#include "l10n/app_localizations.h"

namespace clients {

ClientsRouteChoice ClientsRouteChoice::choose(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                              const l10n::AppLocalizations &l10n) {
    ClientsRouteChoice c;
    if (state != core::OwnerState::allowed) {
        c.kind = Kind::NoAccess;
        c.text = l10n.text(QString::fromUtf8("Nisi prijavljen ili nemaš pristup."),
                           QStringLiteral("You are not signed in or do not have access."));
        return c;
    }
    if (!store) {
        c.kind = Kind::NoStore;
        const QString sr = QString::fromUtf8("Izaberi lokaciju na početnoj strani.");
        c.text = l10n.text(
            {QStringLiteral("Izaberi lokaciju u Home."), QStringLiteral("Select a location in Home."), sr, sr});
        return c;
    }
    const QString path = store->businessPath;
    // Takes the first and last parts: "cityA/x/b42" gives cityA and b42. A path without a slash
    // gives the same text for both, and a trailing slash gives an empty id.
    c.cityCollection = path.section(QLatin1Char('/'), 0, 0);
    c.businessId = path.section(QLatin1Char('/'), -1);
    c.flow = store->flow;
    if (c.flow == QLatin1String("slots")) {
        c.kind = Kind::ClientsIndex;
        return c;
    }
    c.kind = Kind::FlowNotImplemented;
    c.title = l10n.text(QStringLiteral("Klijenti"), QStringLiteral("Clients"));
    const QString quoted = QLatin1Char('"') + c.flow + QLatin1Char('"');
    // Decides the wording only; either way the kind is FlowNotImplemented. The comparison is
    // exact, so "Tables" counts as unknown, and the quotes keep an empty flow visible in the
    // message.
    const bool known =
        c.flow == QLatin1String("tables") || c.flow == QLatin1String("date") || c.flow == QLatin1String("contact");
    if (known) {
        c.message =
            l10n.text(QStringLiteral("Ova lokacija koristi ") + quoted + QStringLiteral(" flow.\nKlijenti za ") +
                          c.flow + QString::fromUtf8(" još nisu implementirani."),
                      QStringLiteral("This location uses the ") + quoted + QStringLiteral(" flow.\nClients for ") +
                          c.flow + QStringLiteral(" are not implemented yet."));
    } else {
        c.message = l10n.text(QStringLiteral("Nepoznat flow ") + quoted +
                                  QString::fromUtf8(".\nTreba dodati podršku u ClientsRouterPage."),
                              QStringLiteral("Unknown flow ") + quoted +
                                  QStringLiteral(".\nSupport needs to be added in ClientsRouterPage."));
    }
    return c;
}

}  // namespace clients
