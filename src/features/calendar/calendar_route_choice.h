#pragma once

#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"

#include <QtCore/QString>

#include <optional>

namespace l10n {
class AppLocalizations;
}  // namespace l10n

namespace calendar {

// What the calendar tab shows for a session state and store: the calendar page that fits the
// store's flow ("slots": the desktop slot calendar, "tables": the table dashboard), a notice for
// flows without a desktop calendar, or a line saying why there is nothing to show.
// CalendarRouterPage shows it.
struct CalendarRouteChoice {
    enum class Kind { NoAccess, NoStore, SlotsCalendar, TablesDashboard, FlowNotImplemented };
    Kind kind = Kind::NoAccess;
    QString text;            // NoAccess, NoStore: the centred text
    QString title;           // FlowNotImplemented
    QString message;         // FlowNotImplemented
    QString flow;            // FlowNotImplemented
    QString businessId;      // FlowNotImplemented, TablesDashboard
    QString cityCollection;  // SlotsCalendar, TablesDashboard
    // SlotsCalendar: the store's display name, category slug and category name; dense.
    QString displayName;
    QString categorySlug;
    QString categoryName;
    bool dense = false;

    static CalendarRouteChoice choose(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                      const l10n::AppLocalizations &l10n);
};

}  // namespace calendar
