/*
 * Decides what the settings tab shows as a plain value, without touching widgets. The checks run
 * in order and the first that applies wins: access, then the store, then its flow. Each outcome
 * fills only the fields its kind uses, leaving the others empty.
 */
#include "features/settings/settings_route_choice.h"

namespace settings {

SettingsRouteChoice SettingsRouteChoice::choose(core::OwnerState state,
                                                const std::optional<core::StoreContext> &store) {
    SettingsRouteChoice c;
    if (state != core::OwnerState::allowed) {
        c.kind = Kind::NoAccess;
        c.text = QStringLiteral("Nisi prijavljen ili nemaš pristup.");
        return c;
    }
    if (!store) {
        c.kind = Kind::NoStore;
        c.text = QStringLiteral("Izaberi lokaciju u Home (Store picker).");
        return c;
    }
    const QString &flow = store->flow;
    if (flow == QLatin1String("slots")) {
        c.kind = Kind::Slots;
        return c;
    }
    if (flow == QLatin1String("tables")) {
        c.kind = Kind::Tables;
        return c;
    }
    c.kind = Kind::FlowNotImplemented;
    c.title = QStringLiteral("Settings");
    c.flow = flow;
    c.businessId = store->businessId();
    // The single arg call fills both %1 places, so "date" is named twice. Other flows, an empty
    // one included, get the text for an unknown flow.
    if (flow == QLatin1String("date") || flow == QLatin1String("contact"))
        c.message =
            QStringLiteral("Ova lokacija koristi \"%1\" flow.\nSettings za %1 još nije implementiran.").arg(flow);
    else
        c.message = QStringLiteral("Nepoznat flow \"") + flow +
                    QStringLiteral("\".\nTreba dodati podršku u SettingsRouterPage.");
    return c;
}

}  // namespace settings
