#pragma once

// What the report runner, the details page and the worker overview decide before they show or
// ask for anything: who may see a report of a business, which sections it asks for and when the
// money filter goes with it.

#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"
#include "features/reports/report_key.h"
#include "features/reports/report_money_filter.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

class ReportRunPlan {
public:
    // The runner and the details page: a store is selected, its role is neither "employee" nor
    // "employee_plus", and its business path names the key's business.
    static bool reportAllowed(const std::optional<core::StoreContext> &store, const ReportKey &key);
    // The worker overview: the session is allowed, a store is selected, its role is not
    // "employee", and its business path names the key's business.
    static bool workerOverviewAllowed(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                      const ReportKey &key);

    // A page of the key's report whose store is no longer the selected one while the user stays
    // signed in: the user switched stores, and the page closes rather than showing an access
    // text for a store the tab no longer shows.
    static bool anotherStoreSelected(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                     const ReportKey &key);

    // The caller's sections, or the key's own.
    static QStringList sectionsFor(const ReportKey &key, const std::optional<QStringList> &sections);
    // Whether the saved selection is read at all: always for reservation details, for the
    // overview and payroll only with the pay switch on.
    static bool needsMoneyFilter(const QStringList &sections, bool payEnabled);
    // What is sent: reservation details always carry the selection (saved or default); the
    // overview and payroll only one the user saved on this device.
    static std::optional<QVariantMap> moneyFilterToSend(const QStringList &sections,
                                                        const ReportMoneyFilterSelection &loaded);

private:
    static bool namesBusiness(const core::StoreContext &store, const ReportKey &key);
};

}  // namespace reports
