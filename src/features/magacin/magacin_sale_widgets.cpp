/*
 * Builds the counter sale's screen parts, with SaleCheckout at the centre holding the stock list,
 * the search text and the cart. Row buttons and the price dialog alter the cart and then call
 * changed(), which rebuilds both panels and emits cartChanged, so the owner hears of it after the
 * redraw. Rows are thrown away and rebuilt rather than updated, which is why their handlers hold
 * copies of an item or line. The two dialogs are coroutines: they suspend until their overlay
 * closes and tell an answer from a dismissal by the type of the returned QVariant.
 */
#include "features/magacin/magacin_sale_widgets.h"

#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include <memory>

namespace magacin::detail {

namespace {

// The role is a dynamic property set before the label is first shown, so a style rule selecting on
// it applies without polishing the label again. The label has no parent until the caller puts it
// in a layout.
QLabel *roleLabel(const QString &text, const QString &role, const QString &objectName = {}) {
    auto *l = new QLabel(text);
    l->setProperty("zdRole", role);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    return l;
}

QLabel *boldLabel(const QString &text, const QString &objectName = {}) {
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    return l;
}

// Installs its layout on `self`, so `self` must not have one yet. The equal stretches above and
// below keep the icon and the two texts in the vertical middle at any height.
QWidget *emptyState(const QString &icon, const QString &title, const QString &hint, QWidget *self) {
    auto *v = new QVBoxLayout(self);
    v->addStretch(1);
    auto *i = new platform::Icon(icon, 40);
    v->addWidget(i, 0, Qt::AlignHCenter);
    auto *t = boldLabel(title);
    t->setAlignment(Qt::AlignCenter);
    v->addWidget(t);
    auto *h = roleLabel(hint, QStringLiteral("subtitle"));
    h->setAlignment(Qt::AlignCenter);
    h->setWordWrap(true);
    v->addWidget(h);
    v->addStretch(1);
    return self;
}

// The resizable flag makes `inner` follow the viewport's width, so rows fill the panel instead of
// keeping their hint. The scroll area takes ownership of `inner`.
QScrollArea *scrollOf(QWidget *inner) {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    return scroll;
}

// Hides and drops every widget of a list layout (deleted later, so a button that started the
// change may still finish its click).
void clearList(QVBoxLayout *list) {
    // Taking index 0 moves the rest up, so the loop ends when the layout is empty and takeAt gives
    // null.
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater only acts once control is back in the event loop; until then the old row
            // is still a child and would be drawn among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it frees the layout's wrapper, not
        // the widget.
        delete item;
    }
}

QToolButton *qtyButton(const QString &icon, const QString &objectName, bool enabled) {
    auto *b = new QToolButton;
    b->setObjectName(objectName);
    b->setIcon(platform::materialIcon(icon));
    b->setFixedSize(28, 28);
    b->setEnabled(enabled);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The title takes the spare width, which pushes `right` to the far edge. The caller keeps its
// pointer to `right` to change the text later, while the header owns the label.
QWidget *panelHeader(const QString &title, QLabel *right) {
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(12, 8, 12, 8);
    auto *t = boldLabel(title);
    t->setProperty("zdRole", QStringLiteral("title"));
    h->addWidget(t, 1);
    h->addWidget(right);
    return w;
}

}  // namespace

// The Ignored policy lets a layout give the label less than its text needs, so a long name can't
// widen the row or the window. The tooltip carries the full text for when it is cut.
ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
}

// The widget paints its own text, so it must ask for both steps itself: a new layout pass for the
// changed size hint and a repaint.
void ElidedLabel::setText(const QString &text) {
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

QSize ElidedLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()}; }

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 8, fontMetrics().height()};
}

// The cut is worked out at each paint from the current width, so a resize needs no stored short
// text. The role is read here too, which lets an owner set it after construction.
void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Muted like the other secondary lines when it is one.
    const bool muted = property("zdRole").toString() == QLatin1String("subtitle");
    p.setPen(muted ? platform::ThemeTokens::current().onSurfaceVariant : palette().color(foregroundRole()));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}

// refreshItems shows this when the filtered list is empty, so it appears for a search without a
// match as well as for an empty stock.
EmptyItemsState::EmptyItemsState(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyItemsState"));
    emptyState(QStringLiteral("inventory_2"), QStringLiteral("Nema robe u prodaji"),
               QStringLiteral("Dodaj artikle preko dugmeta Roba gore desno."), this);
}

EmptyCheckState::EmptyCheckState(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyCheckState"));
    emptyState(QStringLiteral("receipt_long"), QStringLiteral("Check je prazan"),
               QStringLiteral("Dodaj artikle iz liste iznad."), this);
}

// The box gets `objectName` and the value label the same name plus "Value": "confirmTotal" gives
// "confirmTotalValue", so the figure can be found on its own.
QWidget *headerKpi(const QString &label, const QString &value, const QString &objectName) {
    auto *box = new platform::Card(nullptr, true);
    box->setObjectName(objectName);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(12, 8, 12, 8);
    v->addWidget(roleLabel(label, QStringLiteral("subtitle")));
    v->addWidget(boldLabel(value, objectName + QStringLiteral("Value")));
    return box;
}

// Whether the cart is empty decides, not the amount: a cart that totals 0 still shows its figure.
QString sellLabel(const Cart &cart) {
    return cart.isEmpty() ? QStringLiteral("Prodaj") : QStringLiteral("Prodaj • ") + money(cartTotalBam(cart));
}

// The labels, panels and lists must exist before the refresh() at the end, because it writes to
// them without null checks.
SaleCheckout::SaleCheckout(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("saleCheckout"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("magacinSearch"));
    m_search->setPlaceholderText(QStringLiteral("Pretraga robe po imenu"));
    m_search->addAction(platform::materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    // Typing rebuilds the items panel alone; the check doesn't depend on the query, so its rows
    // stay as they are.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_query = t;
        refreshItems();
    });
    v->addWidget(m_search);

    // The direction given here only holds until the first resizeEvent picks one from the real
    // width.
    m_area = new QBoxLayout(QBoxLayout::LeftToRight);
    m_area->setSpacing(10);
    v->addLayout(m_area, 1);

    // `list` is a reference to the member pointer, so the call itself sets m_itemsList or
    // m_checkList to the layout that the refresh methods fill.
    auto makePanel = [](const QString &name, const QString &title, QLabel *right, QVBoxLayout *&list) {
        auto *panel = new platform::Card(nullptr, true);
        panel->setObjectName(name);
        auto *pv = new QVBoxLayout(panel);
        pv->setContentsMargins(0, 0, 0, 0);
        pv->setSpacing(0);
        pv->addWidget(panelHeader(title, right));
        pv->addWidget(platform::makeDivider());
        auto *inner = new QWidget;
        list = new QVBoxLayout(inner);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        // The stretch that keeps a few rows at the top sits in this outer layout, not in `list`.
        // clearList empties `list` completely and would remove a stretch placed there.
        auto *outer = new QWidget;
        auto *ov = new QVBoxLayout(outer);
        ov->setContentsMargins(0, 0, 0, 0);
        ov->addWidget(inner);
        ov->addStretch(1);
        pv->addWidget(scrollOf(outer), 1);
        return panel;
    };
    // Both labels are made before the panels because makePanel puts them straight into the
    // headers.
    m_itemsCount = roleLabel(QStringLiteral("0 / 0"), QStringLiteral("subtitle"), QStringLiteral("itemsCount"));
    m_checkTotals = roleLabel(QString(), QStringLiteral("subtitle"), QStringLiteral("checkTotals"));
    m_itemsPanel = makePanel(QStringLiteral("itemsPanel"), QStringLiteral("Roba"), m_itemsCount, m_itemsList);
    m_checkPanel = makePanel(QStringLiteral("checkPanel"), QStringLiteral("Check"), m_checkTotals, m_checkList);
    m_area->addWidget(m_itemsPanel, 7);
    m_area->addWidget(m_checkPanel, 3);
    refresh();
}

// The check is rebuilt as well, since its lines are worked out from the cart together with the
// stock. The cart itself is left as it was, so cartChanged isn't emitted.
void SaleCheckout::setItems(const QList<WarehouseItem> &items) {
    m_items = items;
    refresh();
}

void SaleCheckout::clearCart() {
    m_cart.clear();
    changed();
}

// Whatever alters m_cart must end here, or the panels and the owner's sell button keep showing the
// old cart. The redraw comes first, so a listener finds the panels already up to date.
void SaleCheckout::changed() {
    refresh();
    emit cartChanged();
}

void SaleCheckout::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyDirection();
}

// The test uses this widget's own width, not the window's: 840 puts the panels side by side, 839
// stacks them. Changing the direction keeps the 7 and 3 stretch factors, which then share out the
// height. In a reservation sheet 920 wide, the two margins of 20 leave 880, so the panels are side
// by side.
void SaleCheckout::applyDirection() {
    m_area->setDirection(width() >= 840 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void SaleCheckout::refresh() {
    refreshItems();
    refreshCheck();
}

// Runs for each keystroke, stock update and cart change, and starts from an empty list each time.
void SaleCheckout::refreshItems() {
    clearList(m_itemsList);
    const QList<WarehouseItem> shown = filterItems(m_items, m_query);
    // With 12 items in stock and 3 matching the search this reads "3 / 12".
    m_itemsCount->setText(QStringLiteral("%1 / %2").arg(shown.size()).arg(m_items.size()));
    if (shown.isEmpty()) {
        m_itemsList->addWidget(new EmptyItemsState);
        return;
    }
    for (int i = 0; i < shown.size(); ++i) {
        // A copy, because the handlers below outlive `shown`.
        const WarehouseItem item = shown[i];
        // The divider goes before each row but the first, so there is none after the last.
        if (i > 0) m_itemsList->addWidget(platform::makeDivider());
        auto *tile = new QPushButton;
        tile->setObjectName(QStringLiteral("itemTile_") + item.key);
        platform::setButtonVariant(tile, QStringLiteral("text"));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(56);
        // The test looks at the stock and not at what the cart already holds. An item with
        // quantity 0 that passes the filter is still drawn but can't be clicked.
        tile->setEnabled(item.quantity >= 1);
        auto *h = new QHBoxLayout(tile);
        h->setContentsMargins(12, 6, 12, 6);
        // A button's own size hint knows nothing of the layout inside it: the row is at least what
        // its texts and its "Dodaj" need (as styled), so the button is never cut off.
        h->setSizeConstraint(QLayout::SetMinimumSize);
        auto *texts = new QVBoxLayout;
        auto *name = boldLabel(item.name);
        name->setWordWrap(true);
        // Limits a wrapped name to two lines and 2 spare pixels: a line spacing of 18 gives 38.
        // The rest of a longer name is cut off.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(name);
        texts->addWidget(
            roleLabel(QStringLiteral("#%1   Kol %2   %3").arg(item.id).arg(item.quantity).arg(money(item.priceBam)),
                      QStringLiteral("subtitle")));
        h->addLayout(texts, 1);
        auto *add = new QPushButton(QStringLiteral("Dodaj"));
        add->setObjectName(QStringLiteral("itemAdd_") + item.key);
        add->setIcon(platform::materialIcon(QStringLiteral("add")));
        add->setEnabled(item.quantity >= 1);
        platform::setButtonVariant(add, QStringLiteral("tonal"));
        h->addWidget(add);
        // Calling changed() hides this very row and marks it for deletion while its click is still
        // being handled. That works because clearList deletes late and the item is captured by
        // value.
        auto addOne = [this, item] {
            addToCart(m_cart, item);
            changed();
        };
        // Both buttons add one piece. A click on "Dodaj" is consumed by that inner button and
        // doesn't reach the tile, so it counts once.
        connect(tile, &QPushButton::clicked, this, addOne);
        connect(add, &QPushButton::clicked, this, addOne);
        m_itemsList->addWidget(tile);
    }
}

// The totals are written before the test for an empty check, so that clearing the cart also resets
// the header figures.
void SaleCheckout::refreshCheck() {
    clearList(m_checkList);
    m_checkTotals->setText(
        QStringLiteral("%1 kom • %2").arg(cartTotalQuantity(m_cart)).arg(money(cartTotalBam(m_cart))));
    const QList<CartEntry> lines = checkLines();
    if (lines.isEmpty()) {
        m_checkList->addWidget(new EmptyCheckState);
        return;
    }
    for (int i = 0; i < lines.size(); ++i) {
        const CartEntry line = lines[i];
        if (i > 0) m_checkList->addWidget(platform::makeDivider());
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("checkLine_") + line.item.key);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(10, 6, 10, 6);
        h->setSpacing(6);
        h->addWidget(roleLabel(QString::number(line.item.id), QStringLiteral("subtitle")));
        h->addWidget(new ElidedLabel(line.item.name), 1);
        h->addWidget(boldLabel(QString::number(line.quantity), QStringLiteral("checkQty_") + line.item.key));
        auto *price = new QPushButton(money(line.totalPriceBam()));
        price->setObjectName(QStringLiteral("checkPrice_") + line.item.key);
        price->setToolTip(QStringLiteral("Izmijeni cijenu jednog komada"));
        platform::setButtonVariant(price, QStringLiteral("text"));
        price->setCursor(Qt::PointingHandCursor);
        QFont f = price->font();
        f.setUnderline(true);
        price->setFont(f);
        h->addWidget(price);
        auto *minus = qtyButton(QStringLiteral("remove"), QStringLiteral("checkMinus_") + line.item.key, true);
        // Plus stops at the stock: a line of 3 with 3 in stock has it disabled, and a stock update
        // enables or disables it through the rebuild.
        auto *plus = qtyButton(QStringLiteral("add"), QStringLiteral("checkPlus_") + line.item.key,
                               line.quantity < line.item.quantity);
        h->addWidget(minus);
        h->addWidget(plus);
        // The handlers pass a step of -1 or 1 rather than a target quantity, so they act on the
        // cart as it is at the click.
        const WarehouseItem item = line.item;
        connect(minus, &QToolButton::clicked, this, [this, item] {
            changeCartQty(m_cart, item, -1);
            changed();
        });
        connect(plus, &QToolButton::clicked, this, [this, item] {
            changeCartQty(m_cart, item, 1);
            changed();
        });
        // The dialog stays open across many events, so the click only starts the coroutine and
        // returns. The line is captured by value because the row may be rebuilt in the meantime.
        connect(price, &QPushButton::clicked, this, [this, line] {
            platform::startDetached(editCartUnitPrice(line), QStringLiteral("Edit cart unit price"));
        });
        m_checkList->addWidget(row);
    }
}

// The entry is taken by value: the coroutine must own it while suspended, long after the caller's
// copy has gone.
QCoro::Task<> SaleCheckout::editCartUnitPrice(CartEntry entry) {
    QPointer<SaleCheckout> self(this);
    QPointer<QWidget> context(this);
    const std::optional<double> price = co_await showCartUnitPriceDialog(context, entry);
    // The widget may have been destroyed while the dialog was open, so `self` is tested before
    // m_cart is touched. A missing price means cancelled and leaves the cart alone.
    if (!self || !price) co_return;
    // The line is found by item key, not by row, so rows rebuilt behind the dialog don't matter.
    setCartUnitPrice(m_cart, entry.item.key, *price);
    changed();
}

// parseCartPrice decides on the typed text throughout: it drives the error, the Save button, the
// preview and the value handed back. The dialog doesn't touch the cart; the caller applies the
// price.
QCoro::Task<std::optional<double>> showCartUnitPriceDialog(QPointer<QWidget> context, CartEntry entry) {
    if (!context) co_return std::nullopt;
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    auto *intro = new QLabel(QStringLiteral(
        "Unesi cijenu jednog komada. Ova cijena važi samo za ovaj check i ne mijenja cijenu artikla u magacinu."));
    intro->setWordWrap(true);
    v->addWidget(intro);
    v->addWidget(roleLabel(QStringLiteral("Cijena jednog komada"), QStringLiteral("subtitle")));
    auto *row = new QHBoxLayout;
    // Two decimals with a dot, whatever the system locale: 12.5 is offered as "12.50".
    auto *field = new QLineEdit(QString::number(entry.unitPriceBam(), 'f', 2));
    field->setObjectName(QStringLiteral("unitPriceField"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(field, 1);
    row->addWidget(new QLabel(QStringLiteral("BAM")));
    v->addLayout(row);
    auto *error = roleLabel(QString(), QStringLiteral("error"), QStringLiteral("unitPriceError"));
    // Reserves one line for the message, so the dialog doesn't jump when it comes and goes.
    error->setMinimumHeight(error->fontMetrics().height());
    v->addWidget(error);
    auto *preview = roleLabel(QString(), QStringLiteral("subtitle"), QStringLiteral("unitPricePreview"));
    v->addWidget(preview);

    auto *frame = new platform::DialogFrame(entry.item.name, content);
    frame->setObjectName(QStringLiteral("cartUnitPriceDialog"));
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Otkaži"), QVariant());
    // Holds the last valid price. It is shared because `update` is copied into the connection, and
    // that copy and the local one must see the same value.
    auto shown = std::make_shared<double>(entry.unitPriceBam());
    // Cancel has a fixed result, but the price is known only at the click, so Save parses the
    // field again and closes the overlay itself. A rejected text leaves the dialog open.
    QPushButton *save = frame->addButton(
        QStringLiteral("save"), QStringLiteral("Sačuvaj cijenu"),
        [field, frame] {
            if (const auto p = parseCartPrice(field->text())) platform::ModalOverlay::closeOverlayOf(frame, *p);
        },
        platform::DialogFrame::Look::Filled);
    const qint64 quantity = entry.quantity;
    // A quantity of 3 at 12.50 previews a total of 37.50. When the text is rejected, the error
    // appears and Save is disabled, while the preview keeps the last valid price.
    auto update = [field, error, preview, save, shown, quantity] {
        const auto p = parseCartPrice(field->text());
        if (p) *shown = *p;
        error->setText(p ? QString() : QStringLiteral("Unesi ispravnu cijenu."));
        save->setEnabled(p.has_value());
        preview->setText(
            QStringLiteral("%1 kom × %2 = %3").arg(quantity).arg(money(*shown), money(*shown * double(quantity))));
    };
    QObject::connect(field, &QLineEdit::textChanged, field, update);
    QObject::connect(field, &QLineEdit::returnPressed, save, [save] {
        if (save->isEnabled()) save->click();
    });
    // The field got its text before the connection was made, so textChanged hasn't fired for it;
    // this call fills the preview and sets Save for the starting price.
    update();
    field->selectAll();
    field->setFocus();
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.width = 460;
    const QVariant result = co_await platform::showDialogFrame(context, frame, options);
    if (result.typeId() == QMetaType::Double) co_return std::optional<double>(result.toDouble());
    co_return std::nullopt;
}

// The rows and both figures come from the same list of lines, so they agree with each other. The
// body is built once and doesn't follow later changes to the stock or cart.
ConfirmSaleDialog::ConfirmSaleDialog(const QList<CartEntry> &lines, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("confirmSaleBody"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *intro = new QLabel(QStringLiteral("Plaćanje je uvijek keš u BAM. Provjeri check prije potvrde."));
    intro->setWordWrap(true);
    v->addWidget(intro);
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 0, 0);
    for (const CartEntry &l : lines) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("confirmLine_") + l.item.key);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        texts->addWidget(boldLabel(l.item.name));
        texts->addWidget(roleLabel(QStringLiteral("%1 kom • %2 / kom").arg(l.quantity).arg(money(l.unitPriceBam())),
                                   QStringLiteral("subtitle")));
        h->addLayout(texts, 1);
        h->addWidget(boldLabel(money(l.totalPriceBam())));
        list->addWidget(row);
    }
    list->addStretch(1);
    auto *scroll = scrollOf(inner);
    scroll->setMaximumHeight(280);
    // Allows 52 for each line up to the maximum: 3 lines give 156, 6 would give 312 and are held
    // at 280, after which the list scrolls. Using the same cap keeps the minimum from passing the
    // maximum.
    scroll->setMinimumHeight(std::min(280, int(lines.size()) * 52));
    v->addWidget(scroll);
    auto *kpis = new QHBoxLayout;
    kpis->addWidget(headerKpi(QStringLiteral("Količina"), QString::number(linesQuantity(lines)),
                              QStringLiteral("confirmQuantity")));
    kpis->addWidget(headerKpi(QStringLiteral("Ukupno"), money(linesTotalBam(lines)), QStringLiteral("confirmTotal")));
    v->addLayout(kpis);
}

QCoro::Task<bool> showConfirmSaleDialog(QPointer<QWidget> context, QList<CartEntry> lines) {
    if (!context) co_return false;
    auto *content = new ConfirmSaleDialog(lines);
    auto *frame = new platform::DialogFrame(QStringLiteral("Potvrdi prodaju"), content);
    frame->setObjectName(QStringLiteral("confirmSaleDialog"));
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Otkaži"), false);
    frame->addAction(QStringLiteral("confirm"), QStringLiteral("Potvrdi"), true, platform::DialogFrame::Look::Filled);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.width = 480;
    const QVariant answer = co_await platform::showDialogFrame(context, frame, options);
    // A dismissal that brings back no Bool counts as a refusal, so a sale needs an explicit true.
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

}  // namespace magacin::detail
