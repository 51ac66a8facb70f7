#pragma once

#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"

#include <QtCore/QString>

#include <optional>

namespace l10n {
class AppLocalizations;
}

namespace clients {

// What the Clients tab shows for a session and its store: the client book of an appointment
// business, a notice for other flows, or a line saying why there is nothing to show.
struct ClientsRouteChoice {
    enum class Kind { NoAccess, NoStore, ClientsIndex, FlowNotImplemented };
    Kind kind = Kind::NoAccess;
    QString text;            // NoAccess, NoStore
    QString title;           // FlowNotImplemented
    QString message;         // FlowNotImplemented
    QString flow;            // FlowNotImplemented
    QString businessId;      // ClientsIndex, FlowNotImplemented
    QString cityCollection;  // ClientsIndex

    static ClientsRouteChoice choose(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                     const l10n::AppLocalizations &l10n);
};

}  // namespace clients
