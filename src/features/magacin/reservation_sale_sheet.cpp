/*
 * Wraps the shared SaleCheckout in a sheet that sells onto one reservation. A watch on the store's
 * warehouse items feeds the checkout, and its cartChanged signal keeps the sell button in step.
 * The button starts confirmAndSell, which asks, sends the request and closes the overlay with the
 * sale's totals as a map. That wakes open(), which has been waiting on the overlay and turns the
 * map back into a result. m_selling ties the button and the sale together, so that one sale runs
 * at a time.
 */
#include "features/magacin/reservation_sale_sheet.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/magacin/magacin_sale_widgets.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace magacin {

using namespace detail;

// The Firestore is held by reference and must outlive the sheet. The checkout and the sell button
// are created before the watch starts and before refreshSellButton runs, because both use them.
ReservationSaleSheet::ReservationSaleSheet(docs::Firestore &firestore, core::StoreContext store,
                                           QString reservationDocPath, QString reservationId, QString clientName,
                                           QString employeeId, QWidget *parent)
    : QWidget(parent),
      m_firestore(firestore),
      m_store(std::move(store)),
      m_reservationDocPath(std::move(reservationDocPath)),
      m_reservationId(std::move(reservationId)),
      m_clientName(std::move(clientName)),
      m_employeeId(std::move(employeeId)) {
    setObjectName(QStringLiteral("reservationSaleSheet"));
    // Without this attribute Qt doesn't paint a style sheet background for a plain QWidget
    // subclass.
    setAttribute(Qt::WA_StyledBackground, true);
    // The sheet draws its own rounded card over the transparent overlay.
    platform::setRole(this, QStringLiteral("saleSheet"));
    setMinimumSize(680, 560);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Prodaja"));
    title->setProperty("zdRole", QStringLiteral("title"));
    QFont f = title->font();
    f.setBold(true);
    // pointSizeF() is -1 for a font sized in pixels, hence the two branches. 10 points become 13;
    // 15 pixels become 19, as the integer division drops the rest.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * 1.3);
    else f.setPixelSize(f.pixelSize() * 13 / 10);
    title->setFont(f);
    titles->addWidget(title);
    m_subtitle = new ElidedLabel(subtitle());
    m_subtitle->setObjectName(QStringLiteral("reservationSaleSubtitle"));
    m_subtitle->setProperty("zdRole", QStringLiteral("subtitle"));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("reservationSaleClose"));
    close->setIcon(platform::materialIcon(QStringLiteral("close")));
    close->setAutoRaise(true);
    // Closes without a value, which open() reports as no sale.
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    header->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(header);

    m_checkout = new SaleCheckout;
    v->addWidget(m_checkout, 1);
    connect(m_checkout, &SaleCheckout::cartChanged, this, &ReservationSaleSheet::refreshSellButton);

    m_sell = new QPushButton(QStringLiteral("Prodaj"));
    m_sell->setObjectName(QStringLiteral("reservationSellButton"));
    m_sell->setFixedHeight(52);
    platform::setButtonVariant(m_sell, QStringLiteral("pill"));
    connect(m_sell, &QPushButton::clicked, this,
            [this] { platform::startDetached(confirmAndSell(), QStringLiteral("Confirm and sell")); });
    v->addWidget(m_sell);

    // The watch callbacks hold a guarded pointer, so an update arriving after the sheet is gone
    // does nothing.
    QPointer<ReservationSaleSheet> self(this);
    m_itemsWatch = MagacinRepository(m_firestore)
                       .watchWarehouseItems(
                           m_store,
                           [self](const QList<WarehouseItem> &items) {
                               if (self) self->m_checkout->setItems(items);
                           },
                           [self](const QString &) {
                               // A failed watch empties the stock list, so old quantities don't
                               // stay on offer. The cart isn't cleared.
                               if (self) self->m_checkout->setItems({});
                           });
    refreshSellButton();
}

// A name made only of spaces counts as missing: with reservation id "42" the line reads
// "Rezervacija 42". Otherwise the name is shown as given, not trimmed.
QString ReservationSaleSheet::subtitle() const {
    return m_clientName.trimmed().isEmpty() ? QStringLiteral("Rezervacija ") + m_reservationId : m_clientName;
}

// The cart can still change while a sale is running, which calls this again. The early return
// keeps the button busy until m_selling is reset.
void ReservationSaleSheet::refreshSellButton() {
    if (m_selling) {
        platform::setButtonBusy(m_sell, true);
        return;
    }
    platform::setButtonBusy(m_sell, false);
    m_sell->setText(sellLabel(m_checkout->cart()));
    m_sell->setEnabled(!m_checkout->cart().isEmpty());
}

QCoro::Task<> ReservationSaleSheet::confirmAndSell() {
    // Taken once, before asking: the lines the user confirms are the ones sold, even if the stock
    // or cart changes behind the dialog.
    const QList<CartEntry> lines = m_checkout->checkLines();
    if (lines.isEmpty() || m_selling) co_return;
    QPointer<ReservationSaleSheet> self(this);
    QPointer<QWidget> context(this);
    const bool confirmed = co_await showConfirmSaleDialog(context, lines);
    // m_selling is tested again because another call may have started a sale while this one waited
    // for its answer. The sheet may also have been closed meanwhile, so `self` comes first.
    if (!self || !confirmed || m_selling) co_return;
    // Set before the refresh, which reads it, and with no suspension since the test above, so no
    // other call on this thread can slip in between.
    m_selling = true;
    refreshSellButton();
    MagacinSellRequest request;
    request.soldAt = platform::Clock::now();
    request.lines = saleLines(lines);
    request.reservationId = m_reservationId;
    request.employeeId = m_employeeId;
    // The store, the path and the repository live in the coroutine's own frame, so the write
    // doesn't lean on members of a sheet that may be destroyed while it is in progress.
    const core::StoreContext store = m_store;
    const QString path = m_reservationDocPath;
    const MagacinRepository repository(m_firestore);
    auto selling = repository.sellItemsForReservation(store, request, path);
    const platform::Outcome<MagacinSaleResult> sold =
        co_await platform::outcomeOf(std::move(selling), platform::FailureText::Message);
    // The sheet may have been closed during the write. The members are gone then, so it ends
    // without a message; this doesn't undo the sale.
    if (!self) co_return;
    m_selling = false;
    if (const std::optional<MagacinSaleResult> &result = sold.value) {
        // The overlay's result is a QVariant, so the two totals travel in a map. The keys "tq" and
        // "tp" must match those that open() reads.
        platform::ModalOverlay::closeOverlayOf(
            this,
            QVariant::fromValue(QVariantMap{{QStringLiteral("tq"), QVariant::fromValue<qint64>(result->totalQuantity)},
                                            {QStringLiteral("tp"), result->totalPriceBam}}));
        co_return;
    }
    // Removes an earlier message first, so a repeated failure shows its own text.
    platform::Snackbar::clear(this);
    platform::Snackbar::show(this, QStringLiteral("Prodaja nije uspjela: ") + *sold.failure);
    // m_selling is already false here, so this lifts the busy state. The cart is untouched, and
    // the user can try again with the same lines.
    refreshSellButton();
}

// The coroutine suspends until the overlay closes, so it owns copies of the store and the strings.
// The Firestore is only referred to and must last that long.
QCoro::Task<std::optional<MagacinSaleResult>> ReservationSaleSheet::open(
    QPointer<QWidget> context, docs::Firestore &firestore, core::StoreContext store, QString reservationDocPath,
    QString reservationId, QString clientName, QString employeeId) {
    if (!context) co_return std::nullopt;
    auto *sheet = new ReservationSaleSheet(firestore, std::move(store), std::move(reservationDocPath),
                                           std::move(reservationId), std::move(clientName), std::move(employeeId));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.transparent = true;
    options.maxWidth = 920;
    options.objectName = QStringLiteral("reservationSaleOverlay");
    const QVariant value = co_await platform::showSheet(context, sheet, options);
    // Closing without a sale brings back no map. Without this test the missing keys would read as
    // a sale of 0 pieces for 0.
    if (value.typeId() != QMetaType::QVariantMap) co_return std::nullopt;
    const QVariantMap m = value.toMap();
    co_return MagacinSaleResult{m.value(QStringLiteral("tq")).toLongLong(), m.value(QStringLiteral("tp")).toDouble()};
}

QCoro::Task<std::optional<MagacinSaleResult>> openReservationSale(QPointer<QWidget> context, core::AppContext &app,
                                                                  QString reservationDocPath, QString reservationId,
                                                                  QString clientName, QString employeeId) {
    const std::optional<core::StoreContext> store = app.session().selectedStore();
    // Ends before a sheet is built if the opener is gone or the session has no store selected.
    if (!context || !store) co_return std::nullopt;
    const std::optional<MagacinSaleResult> result = co_await ReservationSaleSheet::open(
        context, app.firestore(), *store, reservationDocPath, reservationId, clientName, employeeId);
    // The opener may have vanished while the sheet was open, so it is tested again before the
    // message. The result is returned either way.
    if (result && context)
        platform::Snackbar::show(context,
                                 QStringLiteral("Prodaja dodana na rezervaciju: %1 kom").arg(result->totalQuantity));
    co_return result;
}

}  // namespace magacin
