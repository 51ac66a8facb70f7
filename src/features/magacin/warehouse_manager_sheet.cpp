/*
 * Shows a store's stock items as a searchable list and lets the user create or edit them in a
 * dialog. The sheet holds the last watched items and the search text, and a change of either makes
 * refresh() rebuild the list from scratch. Its buttons start openItemEditor(), a coroutine that
 * awaits the dialog and then writes the result through the repository. That write does not touch
 * the list: new values appear when the watch delivers them. The dialog hands its values back as a
 * QVariantMap, which submit() fills and open() unpacks, so both must use the same keys.
 */
#include "features/magacin/warehouse_manager_sheet.h"

#include "features/magacin/magacin_cart.h"
#include "features/magacin/magacin_sale_widgets.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

namespace magacin::detail {

namespace {

// The objectName is optional because captions need none, while labels that are looked up or
// restyled later can carry one.
QLabel *muted(const QString &text, const QString &objectName = {}) {
    auto *l = new QLabel(text);
    l->setProperty("zdRole", QStringLiteral("subtitle"));
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    return l;
}

QLabel *errorLabel(const QString &objectName) {
    auto *l = new QLabel;
    l->setObjectName(objectName);
    l->setProperty("zdRole", QStringLiteral("error"));
    // Always there, so that a message does not grow the dialog past its card.
    l->setMinimumHeight(l->fontMetrics().height());
    return l;
}

// An empty text clears the label, which is how submit() wipes the message of a field that has
// become valid.
void showError(QLabel *label, const QString &text) { label->setText(text); }

// Gives none for anything but a whole number of zero or more that fits qint64: " 12 " gives 12,
// while "", "-3" and "1.5" give none. The fixed base 10 reads "010" as 10 and not as octal.
std::optional<qint64> wholeNumber(const QString &text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

}  // namespace

// Builds one of two forms. Without an item the quantity field takes the starting stock and begins
// at "0". With an item it takes an amount to add or subtract, next to the current stock and two
// mode buttons. m_addMode, m_subtractMode and m_adjustmentLabel stay null in the first form, so
// code that uses them must test them.
WarehouseItemEditorDialog::WarehouseItemEditorDialog(std::optional<WarehouseItem> item, QWidget *parent)
    : QWidget(parent), m_item(std::move(item)) {
    setObjectName(QStringLiteral("warehouseItemEditor"));
    setFixedWidth(420);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(muted(QStringLiteral("Ime artikla")));
    m_nameCtrl = new QLineEdit(m_item ? m_item->name : QString());
    m_nameCtrl->setObjectName(QStringLiteral("editorName"));
    v->addWidget(m_nameCtrl);
    m_nameError = errorLabel(QStringLiteral("editorNameError"));
    v->addWidget(m_nameError);

    if (!m_item) {
        v->addWidget(muted(QStringLiteral("Početna količina")));
        m_adjustmentCtrl = new QLineEdit(QStringLiteral("0"));
    } else {
        v->addWidget(new QLabel(QStringLiteral("Trenutna količina: ") + QString::number(m_item->quantity)));
        auto *modes = new QHBoxLayout;
        auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")), QStringLiteral("Dodaj"));
        auto *sub = new QPushButton(platform::materialIcon(QStringLiteral("remove")), QStringLiteral("Oduzmi"));
        add->setObjectName(QStringLiteral("editorModeAdd"));
        sub->setObjectName(QStringLiteral("editorModeSubtract"));
        for (QPushButton *b : {add, sub}) {
            b->setCheckable(true);
            // Auto exclusivity works among checkable buttons with the same parent. Both buttons
            // get the dialog as parent once their row joins its layout.
            b->setAutoExclusive(true);
            modes->addWidget(b);
        }
        add->setChecked(true);
        m_addMode = add;
        m_subtractMode = sub;
        // Runs before m_adjustmentLabel exists, so it styles only the buttons. The label is
        // created below with the text that fits this mode.
        setSubtract(false);
        connect(add, &QPushButton::clicked, this, [this] { setSubtract(false); });
        connect(sub, &QPushButton::clicked, this, [this] { setSubtract(true); });
        v->addLayout(modes);
        m_adjustmentLabel = muted(QStringLiteral("Količina za dodati"), QStringLiteral("editorAdjustmentLabel"));
        v->addWidget(m_adjustmentLabel);
        m_adjustmentCtrl = new QLineEdit;
    }
    m_adjustmentCtrl->setObjectName(QStringLiteral("editorQuantity"));
    // The hint only steers on-screen keyboards and does not check what is typed, so submit() still
    // has to parse the text.
    m_adjustmentCtrl->setInputMethodHints(Qt::ImhDigitsOnly);
    v->addWidget(m_adjustmentCtrl);
    m_quantityError = errorLabel(QStringLiteral("editorQuantityError"));
    v->addWidget(m_quantityError);

    v->addWidget(muted(QStringLiteral("Cijena")));
    auto *priceRow = new QHBoxLayout;
    // Two fixed decimals: a price of 12.5 shows as "12.50" and a new item starts at "0.00".
    m_priceCtrl = new QLineEdit(QString::number(m_item ? m_item->priceBam : 0.0, 'f', 2));
    m_priceCtrl->setObjectName(QStringLiteral("editorPrice"));
    m_priceCtrl->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    priceRow->addWidget(m_priceCtrl, 1);
    priceRow->addWidget(new QLabel(QStringLiteral("BAM")));
    v->addLayout(priceRow);
    m_priceError = errorLabel(QStringLiteral("editorPriceError"));
    v->addWidget(m_priceError);
    // Enter in this last field saves like the button does, with the same validation.
    connect(m_priceCtrl, &QLineEdit::returnPressed, this, &WarehouseItemEditorDialog::submit);
}

// m_subtract is what submit() reads, not the checked state of the buttons, so a change of mode has
// to go through here to keep flag, button looks and label in step.
void WarehouseItemEditorDialog::setSubtract(bool subtract) {
    m_subtract = subtract;
    // The chosen half filled, the other outlined.
    if (m_addMode) platform::setButtonVariant(m_addMode, subtract ? QStringLiteral("outlined") : QString());
    if (m_subtractMode) platform::setButtonVariant(m_subtractMode, subtract ? QString() : QStringLiteral("outlined"));
    if (m_adjustmentLabel)
        m_adjustmentLabel->setText(subtract ? QStringLiteral("Količina za oduzeti")
                                            : QStringLiteral("Količina za dodati"));
}

// Checks all three fields before deciding, so one attempt shows every error at once and clears
// those already corrected. An empty quantity counts as invalid, so for an existing item a typed 0
// means that the stock stays as it is. Subtracting may empty the stock but not go below zero: with
// 10 in stock, 10 is accepted and 11 is refused.
void WarehouseItemEditorDialog::submit() {
    const QString name = m_nameCtrl->text().trimmed();
    showError(m_nameError, name.isEmpty() ? QStringLiteral("Unesi ime artikla.") : QString());
    const std::optional<qint64> n = wholeNumber(m_adjustmentCtrl->text());
    const qint64 current = m_item ? m_item->quantity : 0;
    QString quantityError;
    if (!n) quantityError = QStringLiteral("Unesi validnu količinu.");
    else if (m_item && m_subtract && *n > current)
        quantityError = QStringLiteral("Ne možeš oduzeti više od trenutnog stanja.");
    showError(m_quantityError, quantityError);
    const std::optional<double> price = parsePriceBam(m_priceCtrl->text());
    showError(m_priceError, price ? QString() : QStringLiteral("Unesi validnu cijenu."));
    // An empty quantityError also proves that n holds a value, which the dereference of n below
    // relies on.
    if (name.isEmpty() || !quantityError.isEmpty() || !price) return;
    // The result carries the new total, not the adjustment. With 10 in stock, a 3 gives 13 when
    // adding and 7 when subtracting; for a new item the 3 is the stock itself.
    const qint64 stock = !m_item ? *n : (m_subtract ? current - *n : current + *n);
    platform::ModalOverlay::closeOverlayOf(this, QVariantMap{{QStringLiteral("name"), name},
                                                             {QStringLiteral("quantity"), stock},
                                                             {QStringLiteral("price"), *price}});
}

// The context is a QPointer because the widget may be gone by the time the coroutine runs; then no
// dialog is built.
QCoro::Task<std::optional<WarehouseEditorResult>> WarehouseItemEditorDialog::open(QPointer<QWidget> context,
                                                                                  std::optional<WarehouseItem> item) {
    if (!context) co_return std::nullopt;
    // The item is copied here, since the title below still asks whether there is one.
    auto *editor = new WarehouseItemEditorDialog(item);
    auto *frame =
        new platform::DialogFrame(item ? QStringLiteral("Uredi artikal") : QStringLiteral("Novi artikal"), editor);
    frame->setObjectName(QStringLiteral("warehouseItemEditorDialog"));
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Otkaži"), QVariant());
    // Save runs a callback and does not carry a fixed result as cancel does: submit() must be able
    // to refuse and leave the dialog open.
    frame->addButton(
        QStringLiteral("save"), QStringLiteral("Sačuvaj"), [editor] { editor->submit(); },
        platform::DialogFrame::Look::Filled);
    editor->m_nameCtrl->setFocus();
    platform::ModalOptions options = platform::ModalOptions::dialog();
    // The 420 repeats the fixed width set in the editor's constructor, so the two have to change
    // together.
    options.width = 420 + 48;
    const QVariant result = co_await platform::showDialogFrame(context, frame, options);
    // A map comes from submit() alone. Cancel is set up with an invalid QVariant, which fails this
    // test and ends as none.
    if (result.typeId() != QMetaType::QVariantMap) co_return std::nullopt;
    const QVariantMap m = result.toMap();
    co_return WarehouseEditorResult{m.value(QStringLiteral("name")).toString(),
                                    m.value(QStringLiteral("quantity")).toLongLong(),
                                    m.value(QStringLiteral("price")).toDouble()};
}

// Builds the header, search field and list first and subscribes to the items last, because the
// watch callbacks call refresh(), which needs m_list.
WarehouseManagerSheet::WarehouseManagerSheet(core::StoreContext store, MagacinRepository repository, QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_repository(repository) {
    setObjectName(QStringLiteral("warehouseManagerSheet"));
    setMinimumSize(640, 520);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Roba"));
    title->setProperty("zdRole", QStringLiteral("title"));
    QFont f = title->font();
    f.setBold(true);
    // pointSizeF() is -1 for a font sized in pixels, so that case scales the pixel size instead.
    // The integer sum rounds down: 15 pixels become 19.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * 1.3);
    else f.setPixelSize(f.pixelSize() * 13 / 10);
    title->setFont(f);
    header->addWidget(title, 1);
    auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")), QStringLiteral("Novi artikal"));
    add->setObjectName(QStringLiteral("managerNewItem"));
    // A click handler cannot await, so the coroutine is started detached and reports its own
    // failures.
    connect(add, &QPushButton::clicked, this,
            [this] { platform::startDetached(openItemEditor(std::nullopt), QStringLiteral("Open item editor")); });
    header->addWidget(add);
    v->addLayout(header);
    m_searchCtrl = new QLineEdit;
    m_searchCtrl->setObjectName(QStringLiteral("managerSearch"));
    m_searchCtrl->setPlaceholderText(QStringLiteral("Pretraga robe po imenu"));
    m_searchCtrl->addAction(platform::materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    connect(m_searchCtrl, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_query = t;
        refresh();
    });
    v->addWidget(m_searchCtrl);
    v->addWidget(platform::makeDivider());
    auto *inner = new QWidget;
    m_list = new QVBoxLayout(inner);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // The stretch that keeps the rows at the top sits in this outer layout, because refresh()
    // empties m_list completely and would remove it there.
    auto *outer = new QWidget;
    auto *ov = new QVBoxLayout(outer);
    ov->setContentsMargins(0, 0, 0, 0);
    ov->addWidget(inner);
    ov->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("managerList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(outer);
    v->addWidget(scroll, 1);

    // The callbacks hold a QPointer and test it first, so a delivery that comes after the sheet is
    // destroyed does nothing.
    QPointer<WarehouseManagerSheet> self(this);
    m_watch = m_repository.watchWarehouseItems(
        m_store,
        [self](const QList<WarehouseItem> &items) {
            if (!self) return;
            self->m_items = items;
            self->refresh();
        },
        [self](const QString &) {
            if (!self) return;
            // A failed watch drops the items held so far, so the sheet falls back to the empty
            // state.
            self->m_items.clear();
            self->refresh();
        });
    // Draws once without waiting for a delivery; while m_items is empty this shows the empty
    // state.
    refresh();
}

// Filters afresh on each call and caches nothing, so the result follows m_items and m_query as
// they are now.
QList<WarehouseItem> WarehouseManagerSheet::shownItems() const { return filterItems(m_items, m_query); }

// Throws away all rows and builds them again from shownItems(). Anything kept in a row widget is
// lost at the next delivery or keystroke, so lasting state belongs in the sheet.
void WarehouseManagerSheet::refresh() {
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // deleteLater() leaves the widget alive until the event loop gets to it, hence the hide() to
    // make it vanish at once.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<WarehouseItem> shown = shownItems();
    // Covers both a store without items and a search without a match.
    if (shown.isEmpty()) {
        m_list->addWidget(new EmptyItemsState);
        return;
    }
    auto *captions = new QWidget;
    auto *ch = new QHBoxLayout(captions);
    ch->setContentsMargins(8, 6, 8, 6);
    const QStringList names{QStringLiteral("ID"), QStringLiteral("Naziv"), QStringLiteral("Kol"),
                            QStringLiteral("Cijena"), QStringLiteral("Uredi")};
    // Only the name caption, at index 1, stretches and takes the spare width.
    for (int i = 0; i < names.size(); ++i) ch->addWidget(muted(names[i]), i == 1 ? 1 : 0);
    m_list->addWidget(captions);
    m_list->addWidget(platform::makeDivider());
    for (int i = 0; i < shown.size(); ++i) {
        // A copy, because the edit button's lambda keeps it after this loop. The editor thus opens
        // with the item as this row drew it, including the stock shown.
        const WarehouseItem item = shown[i];
        if (i > 0) m_list->addWidget(platform::makeDivider());
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("managerRow_") + item.key);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 6, 8, 6);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(item.name);
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        name->setWordWrap(true);
        // Room for two lines of the bold font plus 2 pixels, so a longer name is cut off. With a
        // line spacing of 17 the limit is 36. It is measured after setFont(), since the bold
        // metrics count.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(name);
        texts->addWidget(
            muted(QStringLiteral("#%1   Kol %2   %3").arg(item.id).arg(item.quantity).arg(money(item.priceBam)),
                  QStringLiteral("managerRowFacts_") + item.key));
        h->addLayout(texts, 1);
        auto *edit = new QToolButton;
        edit->setObjectName(QStringLiteral("managerEdit_") + item.key);
        edit->setIcon(platform::materialIcon(QStringLiteral("edit")));
        edit->setToolTip(QStringLiteral("Uredi"));
        edit->setAutoRaise(true);
        connect(edit, &QToolButton::clicked, this,
                [this, item] { platform::startDetached(openItemEditor(item), QStringLiteral("Open item editor")); });
        h->addWidget(edit);
        m_list->addWidget(row);
    }
}

// Creates when item is none, else updates. The item is taken by value so that it lives in the
// coroutine while the dialog is open, and the sheet may be destroyed during either await, so self
// is tested after both.
QCoro::Task<> WarehouseManagerSheet::openItemEditor(std::optional<WarehouseItem> item) {
    QPointer<WarehouseManagerSheet> self(this);
    QPointer<QWidget> context(this);
    const std::optional<WarehouseEditorResult> result = co_await WarehouseItemEditorDialog::open(context, item);
    if (!self || !result) co_return;
    // Local copies, so that the write does not depend on members of a sheet that may be destroyed
    // while it runs.
    const MagacinRepository repository = m_repository;
    const core::StoreContext store = m_store;
    std::optional<QString> failure;
    if (!item) {
        auto creating = repository.createWarehouseItem(store, result->name, result->quantity, result->priceBam);
        failure = co_await platform::failureOf(std::move(creating), platform::FailureText::Message);
    } else {
        // The stock shown when the editor opened: sales booked since then stay counted.
        const std::optional<qint64> shown = item->quantity;
        // Passes both the new total and the stock the user saw: 10 shown with 3 taken off gives 7
        // and 10.
        auto updating =
            repository.updateWarehouseItem(store, item->key, result->name, result->quantity, result->priceBam, shown);
        failure = co_await platform::failureOf(std::move(updating), platform::FailureText::Message);
    }
    // Success needs no message here, and without the sheet there is nowhere to show a failure.
    if (!failure || !self) co_return;
    // Clearing first lets this message replace an earlier one.
    platform::Snackbar::clear(self);
    platform::Snackbar::show(self, QStringLiteral("Greška pri čuvanju robe: ") + *failure);
}

}  // namespace magacin::detail
