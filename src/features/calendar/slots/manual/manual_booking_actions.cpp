/*
 * Puts a row of two buttons into a calendar page, each opening a sheet and reporting its outcome
 * in a snackbar. A click starts a coroutine that waits for the sheet; if a draft comes back and
 * the row still exists, the draft is shown as a short text and then dropped, so nothing is stored
 * here. The manual sheet needs a selected store, while the block sheet opens without looking for
 * one.
 */
#include "features/calendar/slots/manual/manual_booking_actions.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/calendar/slots/manual/block_reason_sheet.h"
#include "features/calendar/slots/manual/manual_reserve_sheet.h"
#include "l10n/app_localizations.h"
#include "platform/ui/icon.h"
#include "platform/ui/snackbar.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

QWidget *withManualBookingActions(core::AppContext &ctx, QWidget *page) {
    // A page whose layout is missing or not a box layout comes back without the row; otherwise the
    // row is the page's child and is deleted with it.
    if (auto *column = qobject_cast<QBoxLayout *>(page->layout())) column->insertWidget(0, new detail::ManualBookingActions(ctx, page));
    return page;
}

namespace detail {

ManualBookingActions::ManualBookingActions(core::AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("manualBookingActions"));
    const bool en = ctx.localizations()->isEnglish();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *manual = new QPushButton(platform::materialIcon(QStringLiteral("edit_calendar")),
                                   en ? QStringLiteral("Manual reservation") : QString::fromUtf8("Ručna rezervacija"), this);
    manual->setObjectName(QStringLiteral("openManualReserveSheet"));
    manual->setProperty("zdVariant", QStringLiteral("tonal"));
    connect(manual, &QPushButton::clicked, this, [this] { openManualReserve(); });
    row->addWidget(manual);
    auto *block = new QPushButton(platform::materialIcon(QStringLiteral("block")),
                                  en ? QStringLiteral("Block time") : QStringLiteral("Blokiraj vrijeme"), this);
    block->setObjectName(QStringLiteral("openBlockReasonSheet"));
    block->setProperty("zdVariant", QStringLiteral("outlined"));
    connect(block, &QPushButton::clicked, this, [this] { openBlockReason(); });
    row->addWidget(block);
    row->addStretch(1);
}

QCoro::Task<> ManualBookingActions::openManualReserve() {
    // The row can be deleted while the sheet is open, so this pointer is tested after the wait,
    // before the widget is touched again.
    QPointer<ManualBookingActions> self(this);
    const std::optional<core::StoreContext> store = m_ctx.session().selectedStore();
    if (!store) co_return;
    ManualReserveSheetOptions options;
    options.dualEmployeeEnabled = store->dualEmployeeEnabled;
    options.noGuestEnabled = store->noGuestEnabled;
    const QString businessId = store->businessId();
    const QString city = store->citySlugCollection();
    const std::optional<ManualReserveDraft> draft =
        co_await showManualReserveSheet(this, m_ctx, businessId, city, store->segmentedServicesEnabled, options);
    if (!self || !draft) co_return;
    // Two services named Cut and Colour that take 45 minutes in all give "Cut, Colour • 45 min".
    QStringList names;
    for (const auto &s : draft->services) names << s.name;
    const QString summary = names.join(QStringLiteral(", ")) + QString::fromUtf8(" • ") +
                            QString::number(draft->totalDurationMin()) + QStringLiteral(" min");
    platform::Snackbar::show(this, summary);
}

QCoro::Task<> ManualBookingActions::openBlockReason() {
    QPointer<ManualBookingActions> self(this);
    const auto l10n = m_ctx.localizations();
    const std::optional<BlockDraft> draft = co_await showBlockReasonSheet(this, *l10n);
    // No draft, or a row deleted meanwhile, ends the coroutine without a message.
    if (!self || !draft) co_return;
    platform::Snackbar::show(this, draft->reason);
}

}  // namespace detail
}  // namespace calendar
