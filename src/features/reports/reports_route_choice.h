#pragma once

#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"
#include "shared/base/business_path.h"

#include <QtCore/QString>

#include <optional>

namespace l10n {
class AppLocalizations;
}  // namespace l10n

namespace reports {

// What the reports tab shows for a session state and store: the home page of the store's
// business, the page of a flow without reports, or a line saying why there is nothing to show.
// ReportsRouterPage shows it.
struct ReportsRouteChoice {
    enum class Kind { NoAccess, NoStore, FlowNotImplemented, Home };
    Kind kind = Kind::NoAccess;
    QString text;                 // NoAccess, NoStore: the centred text
    QString title;                // FlowNotImplemented
    QString message;              // FlowNotImplemented
    base::BusinessPath business;  // Home

    static ReportsRouteChoice choose(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                     const l10n::AppLocalizations &l10n);

    bool operator==(const ReportsRouteChoice &) const = default;
};

}  // namespace reports
