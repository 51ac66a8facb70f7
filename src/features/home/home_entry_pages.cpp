#include "features/home/home_entry_pages.h"

#include "core/app_context.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/placeholder_page.h"

#include <QtWidgets/QVBoxLayout>

namespace home {

namespace {

platform::PlaceholderPage *placeholder(core::AppContext &context, const QString &name) {
    const auto language = context.localizations()->isEnglish() ? platform::PlaceholderPage::NoteLanguage::English
                                                               : platform::PlaceholderPage::NoteLanguage::Bosnian;
    return new platform::PlaceholderPage(name, {}, language);
}

// A pushed page that is not built yet: its placeholder under a bar with the way back.
QWidget *pushedPlaceholder(core::AppContext &context, const QString &name) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("homePushedPlaceholder"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new platform::AppBar(name);
    bar->addBackButton([page] { platform::Navigator::popPageOf(page); },
                       context.localizations()->text(QStringLiteral("Nazad"), QStringLiteral("Back")));
    column->addWidget(bar);
    column->addWidget(placeholder(context, name), 1);
    return page;
}

}  // namespace

const QList<HomeEntryPage> &homeEntryPages() {
    using K = HomeEntryKind;
    using S = HomeEntryShow;
    using Store = std::optional<core::StoreContext>;
    // One line per entry, so that building a screen changes its line only.
    // clang-format off
    static const QList<HomeEntryPage> pages{
        {K::Announcement, S::Dialog, [](core::AppContext &ctx, const Store &) { return static_cast<QWidget *>(placeholder(ctx, QStringLiteral("OwnerBroadcastDialog"))); }},
        {K::Reviews, S::Push, [](core::AppContext &ctx, const Store &) { return pushedPlaceholder(ctx, QStringLiteral("OwnerReviewsPage")); }},
        {K::StaffAccess, S::Push, [](core::AppContext &ctx, const Store &) { return pushedPlaceholder(ctx, QStringLiteral("AddAccessPage")); }},
        {K::ProblemReport, S::FullHeightSheet, [](core::AppContext &ctx, const Store &) { return static_cast<QWidget *>(placeholder(ctx, QStringLiteral("ProblemReportSheet"))); }},
        {K::DeleteAccount, S::Push, [](core::AppContext &ctx, const Store &) { return pushedPlaceholder(ctx, QStringLiteral("DeleteAccountPage")); }},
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
