#pragma once

#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"

#include <QtCore/QString>

#include <optional>

namespace settings {

// What the Settings tab shows for a session state and store: the hub that fits the store's
// flow ("slots": the appointments hub, "tables": the tables hub), a notice for flows without
// settings, or a line saying why there is nothing to show. The texts read the same in every
// language. SettingsRouterPage shows it.
struct SettingsRouteChoice {
    enum class Kind { NoAccess, NoStore, Slots, Tables, FlowNotImplemented };
    Kind kind = Kind::NoAccess;
    QString text;        // NoAccess, NoStore: the centred text
    QString title;       // FlowNotImplemented
    QString message;     // FlowNotImplemented
    QString flow;        // FlowNotImplemented
    QString businessId;  // FlowNotImplemented

    // The flow is compared exactly (case and blanks count).
    static SettingsRouteChoice choose(core::OwnerState state, const std::optional<core::StoreContext> &store);
};

}  // namespace settings
