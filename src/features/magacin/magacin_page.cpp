/*
 * Runs the counter-sale page: a cart over the selected store's goods, a list of today's manual
 * sales that can be rolled back, and a button that opens the goods sheet. The session decides the
 * store, and a store change drops the cart and both watches before new ones start. Snapshots fill
 * the checkout and m_sales, and the refresh methods rebuild labels, rows and button states from
 * the members. Selling and deleting are coroutines that may outlive the page, so they hold it
 * through a QPointer and test that and the state again after an await.
 */
#include "features/magacin/magacin_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/magacin/magacin_sale_widgets.h"
#include "features/magacin/warehouse_manager_sheet.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>

namespace magacin {

using namespace detail;

namespace {

// The returned widget has no parent yet; the layout makes bar and body its children, and the
// caller's stack takes the result. Stretch 1 gives the body the height that the bar leaves.
QWidget *withAppBar(QWidget *body, platform::AppBar *bar) {
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(bar);
    v->addWidget(body, 1);
    return w;
}

// Names at most two lines of the sale: lines A x2, B x1 and C x4 give "A (2), B (1)", with no sign
// that C was left out. A sale without lines gets the fallback text.
QString saleSummary(const MagacinSaleHistoryEntry &e) {
    QStringList parts;
    for (int i = 0; i < e.lines.size() && i < 2; ++i)
        parts << QStringLiteral("%1 (%2)").arg(e.lines[i].name).arg(e.lines[i].quantity);
    const QString text = parts.join(QStringLiteral(", "));
    return text.isEmpty() ? QStringLiteral("Bez artikala") : text;
}

}  // namespace

MagacinPage::MagacinPage(core::AppContext &context, QWidget *parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("magacinPage"));
    m_stack = new QStackedLayout(this);

    auto *noStoreBody = new QLabel(QStringLiteral("Nije odabrana lokacija."));
    noStoreBody->setObjectName(QStringLiteral("magacinNoStore"));
    noStoreBody->setAlignment(Qt::AlignCenter);
    m_noStore = withAppBar(noStoreBody, new platform::AppBar(QStringLiteral("Prodaja")));
    m_stack->addWidget(m_noStore);

    auto *bar = new platform::AppBar(QStringLiteral("Prodaja"));
    m_roba = new QPushButton(platform::materialIcon(QStringLiteral("inventory_2")), QStringLiteral("Roba"));
    m_roba->setObjectName(QStringLiteral("magacinRobaButton"));
    platform::setButtonVariant(m_roba, QStringLiteral("text"));
    // The cast is unchecked, so this relies on AppBar keeping a QHBoxLayout as its top layout. The
    // button is appended after what the bar already holds.
    static_cast<QHBoxLayout *>(bar->layout())->addWidget(m_roba);
    connect(m_roba, &QPushButton::clicked, this,
            [this] { platform::startDetached(openRobaSheet(), QStringLiteral("Opening the goods sheet")); });

    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(10);
    m_checkout = new SaleCheckout;
    v->addWidget(m_checkout, 1);
    // The sell button's label and enabled state come from the cart. Rebuilding the day list here
    // also gives the page a chance to notice that the date has changed since the last refresh.
    connect(m_checkout, &SaleCheckout::cartChanged, this, [this] {
        refreshSellButton();
        refreshToday();
    });

    auto *today = new platform::Card(nullptr, true);
    today->setObjectName(QStringLiteral("todaySalesPanel"));
    today->setFixedHeight(220);
    auto *tv = new QVBoxLayout(today);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    auto *th = new QHBoxLayout;
    th->setContentsMargins(12, 8, 12, 8);
    auto *ttitle = new QLabel(QStringLiteral("Današnje prodaje"));
    ttitle->setProperty("zdRole", QStringLiteral("title"));
    QFont bold = ttitle->font();
    bold.setBold(true);
    ttitle->setFont(bold);
    th->addWidget(ttitle, 1);
    m_todayCount = new QLabel(QStringLiteral("0"));
    m_todayCount->setObjectName(QStringLiteral("todaySalesCount"));
    th->addWidget(m_todayCount);
    tv->addLayout(th);
    tv->addWidget(platform::makeDivider());
    auto *inner = new QWidget;
    m_todayList = new QVBoxLayout(inner);
    m_todayList->setContentsMargins(0, 0, 0, 0);
    m_todayList->setSpacing(0);
    auto *outer = new QWidget;
    auto *ov = new QVBoxLayout(outer);
    ov->setContentsMargins(0, 0, 0, 0);
    ov->addWidget(inner);
    // The stretch sits outside m_todayList and pushes short lists to the top. Inside that layout
    // it would be removed by refreshToday, which empties the layout on each run.
    ov->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(outer);
    tv->addWidget(scroll, 1);
    v->addWidget(today);

    m_sell = new QPushButton(QStringLiteral("Prodaj"));
    m_sell->setObjectName(QStringLiteral("magacinSellButton"));
    m_sell->setFixedHeight(52);
    connect(m_sell, &QPushButton::clicked, this,
            [this] { platform::startDetached(confirmAndSell(), QStringLiteral("Confirm and sell")); });
    v->addWidget(m_sell);

    m_working = withAppBar(body, bar);
    m_stack->addWidget(m_working);

    // The signal reports later changes, so the current selection is picked up by the direct call
    // that follows. That call touches the stack, the checkout and the day list, which is why it
    // comes last in the constructor.
    connect(&m_context.session(), &platform::ChangeNotifier::changed, this, &MagacinPage::followSession);
    followSession();
}

MagacinPage::~MagacinPage() = default;

// Compares the session's store with the one shown by businessPath. A different path, or no store
// on either side, resets the page; the same path keeps the cart and the running watches.
void MagacinPage::followSession() {
    const std::optional<core::StoreContext> &selected = m_context.session().selectedStore();
    const QString now = selected ? selected->businessPath : QString();
    const QString before = m_store ? m_store->businessPath : QString();
    if (!m_store || !selected || now != before) {
        // Entries bind to items by key, and keys are per store: another store's goods must not
        // take over this check.
        m_store = selected;
        m_checkout->clearCart();
        // The old registrations and data go before the new watch starts, so the page does not show
        // one store's goods or sales under another.
        m_itemsWatch = {};
        m_salesWatch = {};
        m_sales.clear();
        // watchToday skips a day it already follows, and the day id says nothing about the store.
        // Without this reset, a store change within one day would leave the page without a sales
        // watch.
        m_todayId.clear();
        m_checkout->setItems({});
        if (m_store) {
            // The listeners can be called after the page is destroyed, so they hold a QPointer and
            // not a bare this.
            QPointer<MagacinPage> self(this);
            const MagacinRepository repository(m_context.firestore());
            m_itemsWatch = repository.watchWarehouseItems(
                *m_store,
                [self](const QList<WarehouseItem> &items) {
                    if (self) self->m_checkout->setItems(items);
                },
                [self](const QString &) {
                    // A failed watch empties the goods list so that stale stock is not offered;
                    // the message is not shown.
                    if (self) self->m_checkout->setItems({});
                });
        }
    } else {
        // Same path, but other fields of the store context may have changed, so the copy is
        // renewed without disturbing the cart.
        m_store = selected;
    }
    refresh();
}

// Follows the sales document of the current day. Repeated calls on one day return early; the first
// call after midnight sees a new id, clears the old day's sales and replaces the registration.
void MagacinPage::watchToday() {
    if (!m_store) return;
    const QString dayId = salesHistoryDayDocId(platform::Clock::now());
    if (dayId == m_todayId) return;
    m_todayId = dayId;
    m_sales.clear();
    QPointer<MagacinPage> self(this);
    const MagacinRepository repository(m_context.firestore());
    m_salesWatch = repository.watchManualSalesHistory(
        *m_store,
        [self](const QList<MagacinSaleHistoryEntry> &sales) {
            if (!self) return;
            self->m_sales = sales;
            self->refreshToday();
        },
        [self](const QString &) {
            if (!self) return;
            self->m_sales.clear();
            self->refreshToday();
        });
}

// Without a store the page stops at the placeholder; the parts below it are refreshed only when
// there is a store to show.
void MagacinPage::refresh() {
    m_stack->setCurrentWidget(m_store ? m_working : m_noStore);
    if (!m_store) return;
    watchToday();
    refreshToday();
    refreshSellButton();
}

// A running sale takes precedence over the cart: both buttons stay blocked until confirmAndSell
// clears m_selling and calls this again. Otherwise an empty cart disables selling.
void MagacinPage::refreshSellButton() {
    m_roba->setEnabled(!m_selling);
    if (m_selling) {
        platform::setButtonBusy(m_sell, true);
        return;
    }
    platform::setButtonBusy(m_sell, false);
    m_sell->setText(sellLabel(m_checkout->cart()));
    m_sell->setEnabled(!m_checkout->cart().isEmpty());
}

void MagacinPage::refreshToday() {
    // A refresh after midnight follows the new day.
    if (m_store && salesHistoryDayDocId(platform::Clock::now()) != m_todayId) watchToday();
    // Rows are hidden at once but deleted later, because a refresh may be running under a click on
    // one of their own buttons. The layout item is not a QObject child and has to be deleted by
    // hand.
    while (QLayoutItem *item = m_todayList->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QDate today = platform::Clock::now().date();
    QList<MagacinSaleHistoryEntry> listed;
    // The date test uses local time. A sale stored as 23:30 UTC counts for the next day in a UTC+1
    // zone.
    for (const MagacinSaleHistoryEntry &e : m_sales)
        if (e.soldAt.toLocalTime().date() == today) listed.push_back(e);
    m_todayCount->setText(QString::number(listed.size()));
    if (listed.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Danas još nema ručnih prodaja."));
        none->setObjectName(QStringLiteral("todaySalesEmpty"));
        none->setProperty("zdRole", QStringLiteral("subtitle"));
        none->setContentsMargins(12, 12, 12, 12);
        m_todayList->addWidget(none);
        return;
    }
    for (int i = 0; i < listed.size(); ++i) {
        // The row's click handler captures this copy, so it stays valid when a later snapshot
        // replaces m_sales.
        const MagacinSaleHistoryEntry entry = listed[i];
        if (i > 0) m_todayList->addWidget(platform::makeDivider());
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("todaySale_") + entry.saleId);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 6, 8, 6);
        auto *texts = new QVBoxLayout;
        auto *first = new QLabel(QStringLiteral("%1 • %2 kom • %3")
                                     .arg(entry.soldAt.toLocalTime().toString(QStringLiteral("HH:mm")))
                                     .arg(entry.totalQuantity)
                                     .arg(money(entry.totalPriceBam)));
        first->setObjectName(QStringLiteral("todaySaleFacts_") + entry.saleId);
        QFont f = first->font();
        f.setBold(true);
        first->setFont(f);
        texts->addWidget(first);
        auto *second = new ElidedLabel(saleSummary(entry));
        second->setObjectName(QStringLiteral("todaySaleLines_") + entry.saleId);
        second->setProperty("zdRole", QStringLiteral("subtitle"));
        texts->addWidget(second);
        h->addLayout(texts, 1);
        auto *del = new QToolButton;
        del->setObjectName(QStringLiteral("todaySaleDelete_") + entry.saleId);
        del->setIcon(platform::materialIcon(QStringLiteral("delete_outline")));
        del->setToolTip(QStringLiteral("Obriši prodaju"));
        del->setAutoRaise(true);
        // Rows are rebuilt from scratch, so the blocked state of a sale being rolled back has to
        // come from m_deleting.
        del->setEnabled(!m_deleting.contains(entry.saleId));
        connect(del, &QToolButton::clicked, this, [this, entry] {
            platform::startDetached(confirmDeleteManualSale(entry), QStringLiteral("Confirm delete manual sale"));
        });
        h->addWidget(del);
        m_todayList->addWidget(row);
    }
}

// Sells the lines as they stood when the dialog opened, so the amounts confirmed are the amounts
// sold. On failure the cart is kept for another try.
QCoro::Task<> MagacinPage::confirmAndSell() {
    const QList<CartEntry> lines = m_checkout->checkLines();
    if (lines.isEmpty() || m_selling || !m_store) co_return;
    QPointer<MagacinPage> self(this);
    QPointer<QWidget> context(this);
    const bool confirmed = co_await showConfirmSaleDialog(context, lines);
    // The page, the store or m_selling may have changed while the dialog was open, so the checks
    // made before it are repeated.
    if (!self || !confirmed || m_selling || !m_store) co_return;
    m_selling = true;
    refreshSellButton();
    MagacinSellRequest request;
    request.soldAt = platform::Clock::now();
    request.lines = saleLines(lines);
    // The coroutine works on its own copy, since followSession can replace m_store while the sale
    // is under way.
    const core::StoreContext store = *m_store;
    const MagacinRepository repository(m_context.firestore());
    auto selling = repository.sellItems(store, request);
    const platform::Outcome<MagacinSaleResult> sold =
        co_await platform::outcomeOf(std::move(selling), platform::FailureText::Message);
    if (!self) co_return;
    m_selling = false;
    platform::Snackbar::clear(this);
    if (const std::optional<MagacinSaleResult> &result = sold.value) {
        m_checkout->clearCart();
        platform::Snackbar::show(this, QStringLiteral("Prodaja završena: %1 kom • %2")
                                           .arg(result->totalQuantity)
                                           .arg(money(result->totalPriceBam)));
    } else {
        platform::Snackbar::show(this, QStringLiteral("Prodaja nije uspjela: ") + *sold.failure);
    }
    refreshSellButton();
}

// The entry is taken by value because the coroutine goes on using it after its suspensions.
// Rollbacks of different sales may overlap; m_deleting blocks a second one for the same sale id.
QCoro::Task<> MagacinPage::confirmDeleteManualSale(MagacinSaleHistoryEntry entry) {
    if (!m_store || m_deleting.contains(entry.saleId)) co_return;
    QPointer<MagacinPage> self(this);
    QPointer<QWidget> context(this);
    const QString title = QStringLiteral("Obriši prodaju");
    const QString text =
        QStringLiteral(
            "Ova prodaja će biti uklonjena iz današnje evidencije, ukupne zarade i stanje robe će biti "
            "vraćeno nazad.\n\n%1 kom • %2")
            .arg(entry.totalQuantity)
            .arg(money(entry.totalPriceBam));
    const QString cancel = QStringLiteral("Otkaži");
    const QString confirm = QStringLiteral("Obriši");
    const bool yes = co_await platform::showConfirm(context, title, text, cancel, confirm, true);
    // Another dialog for the same sale may have been confirmed in the meantime, so m_deleting is
    // tested again.
    if (!self || !yes || !m_store || m_deleting.contains(entry.saleId)) co_return;
    m_deleting << entry.saleId;
    refreshToday();
    const core::StoreContext store = *m_store;
    const MagacinRepository repository(m_context.firestore());
    // The day comes from the entry and not from the clock, so a dialog left open past midnight
    // still addresses the document that holds the sale.
    auto removal = repository.deleteManualSale(store, entry.dayId, entry.saleId);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(removal), platform::FailureText::Message);
    if (!self) co_return;
    // The id is released on success and on failure alike, so a sale that is still listed gets a
    // working delete button again.
    m_deleting.removeAll(entry.saleId);
    platform::Snackbar::clear(this);
    if (!failure) platform::Snackbar::show(this, QStringLiteral("Prodaja je uspješno obrisana."), 4000);
    else platform::Snackbar::show(this, QStringLiteral("Brisanje prodaje nije uspjelo: ") + *failure);
    refreshToday();
}

QCoro::Task<> MagacinPage::openRobaSheet() {
    // A copy of the selection, held in the coroutine while the sheet is open; a later store change
    // on the page does not alter it.
    const std::optional<core::StoreContext> store = m_context.session().selectedStore();
    if (!store) co_return;
    QPointer<QWidget> context(this);
    auto *sheet = new WarehouseManagerSheet(*store, MagacinRepository(m_context.firestore()));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.maxWidth = 860;
    options.objectName = QStringLiteral("warehouseManagerOverlay");
    co_await platform::showSheet(context, sheet, options);
}

}  // namespace magacin
