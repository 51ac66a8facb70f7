/*
 * Answers, from the session state, the selected store and a report key, whether a report may be
 * shown and what its request carries. The access checks all end in one comparison of business
 * paths, so a key made for one store stops matching once another is selected. The section list
 * then feeds two separate decisions: whether the money filter is needed, and whether the loaded
 * one is sent. Nothing is kept between calls.
 */
#include "features/reports/report_run_plan.h"

#include "core/auth/owner_doc.h"
#include "features/reports/report_type.h"
#include "shared/base/business_path.h"

namespace reports {

// Both parts must agree: the same id under another city collection is another business.
bool ReportRunPlan::namesBusiness(const core::StoreContext &store, const ReportKey &key) {
    const base::BusinessPath business = store.business();
    return business.businessId() == key.business.businessId() &&
           business.cityCollection() == key.business.cityCollection();
}

bool ReportRunPlan::reportAllowed(const std::optional<core::StoreContext> &store, const ReportKey &key) {
    if (!store) return false;
    if (store->role == core::OwnerRole::employee() || store->role == core::OwnerRole::employeePlus()) return false;
    return namesBusiness(*store, key);
}

bool ReportRunPlan::workerOverviewAllowed(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                          const ReportKey &key) {
    if (state != core::OwnerState::allowed || !store) return false;
    // Unlike reportAllowed, this lets employeePlus through.
    if (store->role == core::OwnerRole::employee()) return false;
    return namesBusiness(*store, key);
}

bool ReportRunPlan::anotherStoreSelected(core::OwnerState state, const std::optional<core::StoreContext> &store,
                                         const ReportKey &key) {
    // False without a selected store, so a missing selection is not taken for a switch.
    return state == core::OwnerState::allowed && store && !namesBusiness(*store, key);
}

QStringList ReportRunPlan::sectionsFor(const ReportKey &key, const std::optional<QStringList> &sections) {
    if (sections) return *sections;
    return {sectionKeyOf(key.type)};
}

bool ReportRunPlan::needsMoneyFilter(const QStringList &sections, bool payEnabled) {
    if (sections.contains(ReportSectionKey::reservationDetails)) return true;
    return payEnabled &&
           (sections.contains(ReportSectionKey::overview) || sections.contains(ReportSectionKey::payroll));
}

std::optional<QVariantMap> ReportRunPlan::moneyFilterToSend(const QStringList &sections,
                                                            const ReportMoneyFilterSelection &loaded) {
    // An explicit selection is returned whatever the sections are; the choice by section lies in
    // needsMoneyFilter.
    if (sections.contains(ReportSectionKey::reservationDetails) || loaded.isExplicit) return loaded.requestPayload();
    return std::nullopt;
}

}  // namespace reports
