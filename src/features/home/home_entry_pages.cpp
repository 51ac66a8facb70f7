#include "features/home/home_entry_pages.h"

#include "core/app_context.h"
#include "features/home/access/add_access_page.h"
#include "features/home/account/delete_account_page.h"
#include "features/home/announcement/owner_broadcast_dialog.h"
#include "features/home/reviews/owner_reviews_page.h"
#include "features/home/support/general_issue_sheet.h"

namespace home {

const QList<HomeEntryPage> &homeEntryPages() {
    using K = HomeEntryKind;
    using S = HomeEntryShow;
    using Store = std::optional<core::StoreContext>;
    // One line per entry, so that building a screen changes its line only.
    // clang-format off
    static const QList<HomeEntryPage> pages{
        // The announcement tells its outcome in the window the home page is shown in.
        {K::Announcement, S::Dialog, [](core::AppContext &ctx, const Store &store) -> QWidget * { return store ? new OwnerBroadcastDialog(ctx, *store) : nullptr; }},
        {K::Reviews, S::Push, [](core::AppContext &ctx, const Store &store) -> QWidget * { return store ? new OwnerReviewsPage(ctx, *store) : nullptr; }},
        {K::StaffAccess, S::Push, [](core::AppContext &ctx, const Store &store) -> QWidget * { return store ? new AddAccessPage(ctx, *store) : nullptr; }},
        {K::ProblemReport, S::FullHeightSheet, [](core::AppContext &ctx, const Store &) -> QWidget * { return new GeneralIssueSheet(ctx); }},
        {K::DeleteAccount, S::Push, [](core::AppContext &ctx, const Store &) -> QWidget * { return new DeleteAccountPage(ctx); }},
    };
    // clang-format on
    return pages;
}

const HomeEntryPage *homeEntryPage(HomeEntryKind kind) {
    for (const HomeEntryPage &p : homeEntryPages())
        if (p.kind == kind) return &p;
    return nullptr;
}

}  // namespace home
