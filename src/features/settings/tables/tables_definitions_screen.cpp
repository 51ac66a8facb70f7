/*
 * Draws the table definitions from the controller's state and turns clicks into coroutines that
 * ask the user where needed and then call the controller. The screen keeps no copy of the tables:
 * a change signal replaces the whole scroll body, so an edit shows up through the controller and
 * not by touching single widgets. The category sheet instead holds a draft list of names, which
 * dragging rearranges and which is read again after an add, rename or delete. Dialogs and writes
 * suspend, so a flow that goes on afterwards first checks that its widget still exists.
 */
#include "features/settings/tables/tables_definitions_screen.h"

#include "core/app_context.h"
#include "features/settings/tables/ask_text_dialog.h"
#include "features/settings/tables/empty_state.h"
#include "features/settings/tables/table_editor_sheet.h"
#include "features/settings/tables/table_list_tile.h"
#include "features/settings/tables/tables_settings_rules.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/long_press.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

using Lang = l10n::AppLocalizations::Language;

namespace {

// Chooses one of the given UTF-8 texts. Serbian falls back to the Bosnian text when no `sr` is
// passed: `pick(Lang::Sr, "Delete", "Obriši", nullptr)` gives "Obriši". Any language other than
// English and Serbian also gets `bs`, so `en` and `bs` must not be null.
QString pick(Lang language, const char *en, const char *bs, const char *sr) {
    if (language == Lang::En) return QString::fromUtf8(en);
    if (sr && language == Lang::Sr) return QString::fromUtf8(sr);
    return QString::fromUtf8(bs);
}

// A failure the screen's flows leave uncaught: a line in the log, the screen stays as it is.

}  // namespace

namespace tables_definitions {

// Builds the fixed frame of the sheet once; what depends on the draft is left to `rebuild()`. The
// sheet does not listen to the controller's change signal, so a change from elsewhere reaches the
// draft only through `reread()`.
ManageCategoriesSheet::ManageCategoriesSheet(TablesController &controller, std::optional<QString> focus, Lang language,
                                             QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_language(language) {
    setObjectName(QStringLiteral("ManageCategoriesSheet"));
    // The draft is the sheet's own list, so dragging in it leaves the controller's locations
    // untouched until the order is saved. A missing focus is passed on as an empty name.
    m_draft = locations::focusFirst(controller.locations(), focus.value_or(QString()));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 8, 20, 20);
    v->setSpacing(10);
    v->addWidget(platform::makeSheetHandle(), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(t("Manage categories", "Upravljanje kategorijama"));
    platform::setRole(title, QStringLiteral("sheetTitle"));
    head->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("manageClose"));
    close->setIcon(platform::materialIcon(QStringLiteral("close")));
    close->setAutoRaise(true);
    // Closing this way drops an unsaved order, since the draft lives in the sheet alone.
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    head->addWidget(close);
    v->addLayout(head);
    auto *help = new QLabel(t("Drag to reorder. Tap an item to rename it. Trash deletes it and reassigns its tables.",
                              "Prevuci za redoslijed. Tap na stavku = rename. Kanta = delete + premještanje stolova.",
                              "Prevuci za redosled. Tap na stavku = rename. Kanta = delete + premeštanje stolova."));
    help->setWordWrap(true);
    platform::setRole(help, QStringLiteral("hint"));
    v->addWidget(help);
    // This host stays in place for the life of the sheet, and `rebuild()` swaps what is inside it.
    // It needs its layout from the start because `rebuild()` fetches that layout without a null
    // check.
    m_listHost = new QWidget;
    auto *hostLayout = new QVBoxLayout(m_listHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_listHost);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")), t("New category", "Nova kategorija"));
    add->setObjectName(QStringLiteral("manageAdd"));
    platform::setButtonVariant(add, QStringLiteral("outlined"));
    // A click handler cannot await, so the flow is started detached, with a label that describes
    // the task. The same pattern serves the other buttons here.
    connect(add, &QPushButton::clicked, this,
            [this] { platform::startDetached(addFlow(), QStringLiteral("Adding a location")); });
    m_saveOrder = new QPushButton(platform::materialIcon(QStringLiteral("save")),
                                  t("Save order", "Sačuvaj redoslijed", "Sačuvaj redosled"));
    m_saveOrder->setObjectName(QStringLiteral("manageSaveOrder"));
    connect(m_saveOrder, &QPushButton::clicked, this,
            [this] { platform::startDetached(saveOrder(), QStringLiteral("Saving the location order")); });
    buttons->addWidget(add, 1);
    buttons->addWidget(m_saveOrder, 1);
    v->addLayout(buttons);
    setMinimumWidth(520);
    // Must come last: it uses both `m_listHost` and `m_saveOrder`, which have no value before the
    // lines above set them.
    rebuild();
}

QString ManageCategoriesSheet::t(const char *en, const char *bs, const char *sr) const {
    return pick(m_language, en, bs, sr);
}

// Replaces the draft with the controller's current list, so rows dragged but not yet saved lose
// their new places after an add, rename or delete. If the controller is gone, the old draft is
// drawn again.
void ManageCategoriesSheet::reread() {
    if (m_controller) m_draft = m_controller->locations();
    rebuild();
}

// Redraws the list from `m_draft` alone. It must run after each change of the draft, because the
// cards hold their own copies of the names.
void ManageCategoriesSheet::rebuild() {
    const auto &tokens = platform::ThemeTokens::current();
    QLayout *host = m_listHost->layout();
    // `takeAt` hands over the layout item but leaves its widget alive under the host, so both need
    // disposing of. The widget is hidden at once, as `deleteLater` keeps it until control returns
    // to the event loop, and the old list would otherwise show beside the new one. The delayed
    // deletion also matters when the call comes from one of the old list's own signals.
    while (QLayoutItem *item = host->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Set before the early return below, so that the button follows the draft in both cases.
    // `saveOrder()` has the same condition as a second guard.
    m_saveOrder->setEnabled(!m_draft.isEmpty());
    if (m_draft.isEmpty()) {
        auto *box = new QLabel(t("No categories yet. Add Indoor, Outdoor, and similar groups.",
                                 "Nema kategorija. Dodaj Indoor, Outdoor itd."));
        box->setObjectName(QStringLiteral("manageEmpty"));
        box->setWordWrap(true);
        box->setAlignment(Qt::AlignCenter);
        box->setMinimumHeight(64);
        platform::setRole(box, QStringLiteral("tablesEmptyBox"));
        host->addWidget(box);
        return;
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(380);
    // A fresh list for each rebuild, so its row order starts out equal to the draft's order.
    auto *list = new platform::ReorderableList;
    list->setObjectName(QStringLiteral("manageList"));
    list->setSpacing(8);
    for (const QString &name : m_draft) {
        auto *card = new QFrame;
        platform::setRole(card, QStringLiteral("outlinedPanel"));
        auto *h = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        texts->addWidget(platform::boldLabel(name, QStringLiteral("manageName")));
        auto *sub = new QLabel(t("Tap: rename • Delete: move tables", "Tap: rename • Delete: premjesti stolove",
                                 "Tap: rename • Delete: premesti stolove"));
        platform::setRole(sub, QStringLiteral("hint"));
        texts->addWidget(sub);
        h->addLayout(texts, 1);
        auto *del = new QToolButton;
        del->setObjectName(QStringLiteral("manageDelete"));
        del->setIcon(platform::materialIcon(QStringLiteral("delete"), tokens.error));
        del->setToolTip(t("Delete", "Obriši"));
        del->setAutoRaise(true);
        // The name is captured by value, since the draft it comes from may be cleared or replaced
        // while the card still exists.
        connect(del, &QToolButton::clicked, this,
                [this, name] { platform::startDetached(remove(name), QStringLiteral("Deleting a location")); });
        h->addWidget(del);
        card->setObjectName(QStringLiteral("manageCard:") + name);
        card->setCursor(Qt::PointingHandCursor);
        new platform::Tap(
            card, [this, name] { platform::startDetached(rename(name), QStringLiteral("Renaming a location")); });
        // The row's id is the name behind a four-character prefix. The move handler below cuts off
        // exactly four characters, so the two must change together.
        list->addItem(QStringLiteral("loc_") + name, card);
    }
    // At this point the draft still has the order from before the drag. Its names are turned into
    // row ids, `movedIds` works out the new sequence, and the draft is filled again from that. An
    // id such as "loc_Indoor" becomes "Indoor" through `mid(4)`.
    connect(list, &platform::ReorderableList::rowMoved, this, [this](int from, int to) {
        QStringList ids;
        for (const QString &n : m_draft) ids << QStringLiteral("loc_") + n;
        ids = platform::ReorderableList::movedIds(ids, from, to);
        m_draft.clear();
        for (const QString &id : ids) m_draft << id.mid(4);
        // The rebuild throws away the very list that is emitting this signal, so it is queued to
        // run after the handler has returned. With the sheet as context object, the queued call is
        // dropped if the sheet is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    scroll->setWidget(list);
    host->addWidget(scroll);
}

// Stores the draft's order and closes the sheet. An empty draft is not sent.
QCoro::Task<> ManageCategoriesSheet::saveOrder() {
    QPointer<ManageCategoriesSheet> self(this);
    if (!m_controller || m_draft.isEmpty()) co_return;
    const QStringList order = m_draft;
    // If the write throws, the rest is skipped: the sheet stays open and the draft keeps the
    // dragged order, so the user can try again.
    co_await m_controller->setLocationsOrder(order);
    if (!self) co_return;
    platform::ModalOverlay::closeOverlayOf(this);
}

// Asks for a name, stores it and shows the resulting list. The dialog and the write both suspend,
// and the sheet may be closed meanwhile, so `self` is tested after each before a member is used.
QCoro::Task<> ManageCategoriesSheet::addFlow() {
    QPointer<ManageCategoriesSheet> self(this);
    const QString title = t("New category", "Nova kategorija"), hint = t("e.g. Indoor", "npr. Indoor");
    const QString none;
    const auto text = co_await askText(this, title, hint, none, m_language == Lang::En);
    // `self` has to be tested first, because reading `m_controller` goes through `this`, which may
    // no longer exist.
    if (!self || !text || !m_controller) co_return;
    co_await m_controller->addLocation(*text);
    if (!self) co_return;
    reread();
}

// The old name is taken by value: the card whose tap started this flow may be deleted by a rebuild
// while the dialog is open, and the coroutine then still has its own copy.
QCoro::Task<> ManageCategoriesSheet::rename(QString name) {
    QPointer<ManageCategoriesSheet> self(this);
    const QString title = t("Rename category", "Preimenuj kategoriju"), hint = t("e.g. Indoor", "npr. Indoor");
    const auto text = co_await askText(this, title, hint, name, m_language == Lang::En);
    // No answer and an answer of blanks both end the flow with nothing written, so a category
    // cannot be renamed to an empty name here.
    if (!self || !text || text->trimmed().isEmpty() || !m_controller) co_return;
    const QString newName = text->trimmed();
    co_await m_controller->renameLocation(name, newName);
    if (!self) co_return;
    reread();
}

// Asks where the tables of the category should go, then deletes it. The result is carried out of
// the dialog as one value, since the combo box belongs to the dialog's content and should not be
// read once that has closed.
QCoro::Task<> ManageCategoriesSheet::remove(QString name) {
    QPointer<ManageCategoriesSheet> self(this);
    if (!m_controller) co_return;
    // The choices come from the controller's list and not from the draft, so an unsaved order has
    // no influence on them.
    const QStringList targets = locations::deleteTargets(m_controller->locations(), name);
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    const QString question =
        t("Delete ", "Obrisati ") + QStringLiteral("\"") + name + QStringLiteral("\"") +
        t("? Tables from this category will be moved to:", "? Stolovi iz ove kategorije će biti premješteni u:",
          "? Stolovi iz ove kategorije će biti premešteni u:");
    v->addWidget(platform::plainLabel(question, QStringLiteral("manageDeleteQuestion")));
    v->addWidget(new QLabel(t("Move tables to", "Premjesti stolove u", "Premesti stolove u")));
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("manageDeleteTarget"));
    // The first entry carries an empty string as its data. Passed on as the target, it leaves the
    // moved tables without a location.
    combo->addItem(t("Without category", "Bez kategorije"), QString());
    for (const QString &target : targets) combo->addItem(target, target);
    v->addWidget(combo);
    QLabel *note = platform::plainLabel(t("This will update all tables that were in this category.",
                                          "Ovo će izmijeniti sve stolove koji su bili u toj kategoriji.",
                                          "Ovo će izmeniti sve stolove koji su bili u toj kategoriji."));
    platform::setRole(note, QStringLiteral("hint"));
    v->addWidget(note);
    auto *frame = new platform::DialogFrame(t("Delete category", "Obriši kategoriju"), content);
    // Cancelling answers with an invalid `QVariant`, which the check after the dialog takes as "do
    // nothing".
    frame->addAction(QStringLiteral("cancel"), t("Cancel", "Otkaži"), QVariant());
    frame->addButton(
        QStringLiteral("delete"), t("Delete", "Obriši"),
        [combo] {
            // The leading "=" keeps a confirmed empty target apart from a dialog that gave no
            // answer. Choosing "Outdoor" returns "=Outdoor", and choosing no category returns "=".
            // The check below requires the sign, and `mid(1)` removes it, leaving "Outdoor" or an
            // empty string.
            platform::ModalOverlay::closeOverlayOf(combo,
                                                   QVariant(QStringLiteral("=") + combo->currentData().toString()));
        },
        platform::DialogFrame::Look::Danger);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("manageDeleteDialog");
    const QVariant answer = co_await platform::showDialogFrame(this, frame, options);
    // The controller is tested again although it was tested at the start, because it can be
    // destroyed while the dialog is open.
    if (!self || !answer.isValid() || !answer.toString().startsWith(QLatin1Char('=')) || !m_controller) co_return;
    const QString target = answer.toString().mid(1);
    co_await m_controller->deleteLocation(name, target);
    if (!self) co_return;
    reread();
}

// Creates the sheet without a parent and awaits it as an overlay. Nothing is returned: the caller
// learns of changes through the controller's signal, and an unsaved order is lost with the sheet.
QCoro::Task<> ManageCategoriesSheet::open(QWidget *context, TablesController &controller, std::optional<QString> focus,
                                          Lang language) {
    auto *sheet = new ManageCategoriesSheet(controller, std::move(focus), language);
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("manageCategoriesOverlay");
    co_await platform::showSheet(context, sheet, options);
}

}  // namespace tables_definitions

// The order of steps matters. The controller comes first because the drawing code reads it, the
// scroll area and the floating button must exist before the first `refresh()`, and the signal is
// connected before binding so that no change made by the binding is missed.
TablesDefinitionsScreen::TablesDefinitionsScreen(core::AppContext &context, const base::BusinessPath &business,
                                                 QWidget *parent)
    : QWidget(parent), m_language(context.localizations()->language()) {
    setObjectName(QStringLiteral("TablesDefinitionsScreen"));
    // The controller is a child of the screen, so Qt deletes it with the screen. Coroutines that
    // use it must therefore check the screen first.
    m_controller = new TablesController(context.firestore(), this);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new platform::AppBar(t("Tables", "Stolovi"));
    bar->addIconAction(
        QStringLiteral("tablesManageCategories"), QStringLiteral("tune"),
        t("Manage categories", "Upravljanje kategorijama"),
        [this] { platform::startDetached(openManageCategories(std::nullopt), QStringLiteral("Managing locations")); });
    bar->addIconAction(QStringLiteral("tablesAddCategory"), QStringLiteral("create_new_folder"),
                       t("Add category", "Dodaj kategoriju"),
                       [this] { platform::startDetached(addCategory(), QStringLiteral("Adding a location")); });
    v->addWidget(bar);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("tablesDefinitionsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    v->addWidget(m_scroll, 1);
    // The button has the screen as parent and is in no layout, which lets it float above the list.
    // Its position is therefore kept up by hand in `placeFab()`.
    m_fab = new QPushButton(platform::materialIcon(QStringLiteral("add")), t("Add table", "Dodaj sto"), this);
    m_fab->setObjectName(QStringLiteral("tablesAddTable"));
    m_fab->setMinimumHeight(48);
    connect(m_fab, &QPushButton::clicked, this,
            [this] { platform::startDetached(openEditorSheet(std::nullopt), QStringLiteral("Adding a table")); });
    connect(m_controller, &TablesController::changed, this, &TablesDefinitionsScreen::refresh);
    // The controller starts out as loading, so this first pass shows the progress ring until the
    // binding brings a change.
    refresh();
    platform::startDetached(m_controller->bind(business), QStringLiteral("Binding the tables"));
}

// Runs while the controller is still alive: as a child object it is deleted later, in the base
// class destructor.
TablesDefinitionsScreen::~TablesDefinitionsScreen() { m_controller->dispose(); }

QString TablesDefinitionsScreen::t(const char *en, const char *bs, const char *sr) const {
    return pick(m_language, en, bs, sr);
}

// No layout moves the floating button, so a new screen size has to be passed on to it here.
void TablesDefinitionsScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeFab();
}

// Puts the button 20 pixels from the right and bottom edges. On a screen of 800 by 600 with a
// button of 130 by 48 it lands at x = 650, y = 532. `adjustSize()` comes first because the
// position depends on the final size.
void TablesDefinitionsScreen::placeFab() {
    m_fab->adjustSize();
    m_fab->move(width() - m_fab->width() - 20, height() - m_fab->height() - 20);
    // Siblings are stacked in order, so the button is brought to the front to stay above the
    // scroll area.
    m_fab->raise();
}

// Replaces the whole body on a change, which spares the tiles and chips any updating of their own.
void TablesDefinitionsScreen::refresh() {
    // `setWidget` would delete the previous body at once. Taking it out first allows a delayed
    // deletion, which is needed when a chip or tile in that body is still handling the click that
    // led here.
    if (QWidget *old = m_scroll->takeWidget()) old->deleteLater();
    m_scroll->setWidget(buildBody());
    placeFab();
}

// Shows exactly one of four states, tested in this order: loading, error, no tables, list. A
// recorded error thus hides tables that were loaded before it, and loading hides both.
QWidget *TablesDefinitionsScreen::buildBody() {
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("tablesDefinitionsBody"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (m_controller->loading()) {
        v->addStretch();
        v->addWidget(new platform::CircularProgress(32), 0, Qt::AlignCenter);
        v->addStretch();
        return body;
    }
    if (m_controller->error()) {
        QLabel *error = platform::plainLabel(t("Error: ", "Greška: ") + *m_controller->error(),
                                             QStringLiteral("tablesDefinitionsError"));
        error->setAlignment(Qt::AlignCenter);
        platform::setRole(error, QStringLiteral("error"));
        v->addStretch();
        v->addWidget(error);
        v->addStretch();
        return body;
    }
    // Tests the full list and not the filtered one. A filter that matches no table still gets the
    // category bar, so the user can go back to "All".
    if (m_controller->tables().isEmpty()) {
        v->addWidget(emptyState(), 1);
        return body;
    }
    v->addWidget(categoryBar());
    v->addSpacing(6);
    auto *list = new QVBoxLayout;
    // The bottom margin of 100 lets the last tile scroll clear of the floating button, which takes
    // up at least 48 + 20 = 68 pixels there.
    list->setContentsMargins(16, 10, 16, 100);
    list->setSpacing(10);
    // The tile callbacks hold a guarded pointer, as they may be called after the screen has gone.
    QPointer<TablesDefinitionsScreen> self(this);
    for (const TableDef &table : m_controller->filteredTables()) {
        const QString id = table.id;
        // Each tile gets copies of its table. Editing therefore starts from the table as it was
        // drawn, and the later save can compare against that state; switching needs the id alone.
        list->addWidget(new TableListTile(
            table,
            [self, id](bool active) {
                if (self)
                    platform::startDetached(self->m_controller->setActive(id, active),
                                            QStringLiteral("Switching a table"));
            },
            [self, table] {
                if (self) platform::startDetached(self->openEditorSheet(table), QStringLiteral("Editing a table"));
            },
            [self, table] {
                if (self) platform::startDetached(self->deleteTable(table), QStringLiteral("Deleting a table"));
            }));
    }
    v->addLayout(list);
    v->addStretch();
    return body;
}

// Builds a row of chips from the controller's locations, with the selected one marked. The chips
// keep no selection of their own: a click changes the filter in the controller, and the bar is
// built anew when that signals a change.
QWidget *TablesDefinitionsScreen::categoryBar() {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tablesCategoryBar"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With margins of 8 above and below, the fixed height of 56 leaves 40 for the chips.
    scroll->setFixedHeight(56);
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 8, 16, 8);
    h->setSpacing(8);
    const auto &selected = m_controller->selectedLocation();
    // A selection of blanks counts as no selection, so "All" is marked and no location chip is.
    const bool all = !selected || selected->trimmed().isEmpty();
    auto *allChip = new QPushButton(t("All", "Sve"));
    allChip->setObjectName(QStringLiteral("tablesCategory:all"));
    allChip->setCheckable(true);
    allChip->setChecked(all);
    platform::setButtonVariant(allChip, QStringLiteral("outlined"));
    platform::setButtonSelected(allChip, all);
    connect(allChip, &QPushButton::clicked, this, [this] { m_controller->setSelectedLocation(std::nullopt); });
    h->addWidget(allChip);
    for (const QString &name : m_controller->locations()) {
        // `all` is tested first because it covers the case of an empty optional, which must not be
        // dereferenced.
        const bool on = !all && sameLocation(*selected, name);
        auto *chip = new QPushButton;
        chip->setText(name);  // a QPushButton shows its text as plain text
        chip->setObjectName(QStringLiteral("tablesCategory:") + name);
        chip->setCheckable(true);
        chip->setChecked(on);
        platform::setButtonVariant(chip, QStringLiteral("outlined"));
        platform::setButtonSelected(chip, on);
        connect(chip, &QPushButton::clicked, this, [this, name] { m_controller->setSelectedLocation(name); });
        // A long press opens the category sheet with this name as its focus, while a plain click
        // filters by it.
        new platform::LongPress(chip, [this, name] {
            platform::startDetached(openManageCategories(name), QStringLiteral("Managing locations"));
        });
        h->addWidget(chip);
    }
    auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")), t("New", "Nova"));
    add->setObjectName(QStringLiteral("tablesCategoryNew"));
    platform::setButtonVariant(add, QStringLiteral("tonal"));
    connect(add, &QPushButton::clicked, this,
            [this] { platform::startDetached(addCategory(), QStringLiteral("Adding a location")); });
    h->addWidget(add);
    h->addStretch();
    scroll->setWidget(row);
    auto *band = new QWidget;
    auto *bv = new QVBoxLayout(band);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(0);
    bv->addWidget(scroll);
    bv->addWidget(platform::makeDivider());
    return band;
}

// Stands in for the category bar as well as the list, so while there are no tables, categories are
// reached through the app bar.
QWidget *TablesDefinitionsScreen::emptyState() {
    return new detail::EmptyState(
        QStringLiteral("table_restaurant"), t("No tables defined", "Nema definisanih stolova"),
        t("Add your first table so you can create table maps and accept reservations.",
          "Dodaj prvi sto da bi mogao praviti mape stolova i primati rezervacije.",
          "Dodaj prvi sto da bi mogao da praviš mape stolova i primaš rezervacije."),
        t("Add table", "Dodaj sto"),
        [this] { platform::startDetached(openEditorSheet(std::nullopt), QStringLiteral("Adding a table")); },
        QStringLiteral("tablesEmptyState"));
}

QCoro::Task<> TablesDefinitionsScreen::openEditorSheet(std::optional<TableDef> editing) {
    // Only a new table is given the current filter as its starting location; an edited one is
    // passed without it. This is worked out before `editing` is moved from in the next line.
    const std::optional<QString> initial = editing ? std::nullopt : m_controller->selectedLocation();
    co_await TableEditorSheet::open(this, *m_controller, std::move(editing), initial, m_language);
}

// No refresh is needed afterwards, since the controller's change signal redraws the screen while
// the sheet is still open.
QCoro::Task<> TablesDefinitionsScreen::openManageCategories(std::optional<QString> focus) {
    co_await tables_definitions::ManageCategoriesSheet::open(this, *m_controller, std::move(focus), m_language);
}

// Stores a new location and then filters by it, so that the user lands in the new category. If
// storing throws, the filter stays as it was.
QCoro::Task<> TablesDefinitionsScreen::addCategory() {
    QPointer<TablesDefinitionsScreen> self(this);
    const QString title = t("New category", "Nova kategorija"), hint = t("e.g. Indoor", "npr. Indoor");
    const QString none;
    const auto text = co_await askText(this, title, hint, none, m_language == Lang::En);
    if (!self || !text) co_return;
    co_await m_controller->addLocation(*text);
    if (!self) co_return;
    const QString trimmed = text->trimmed();
    // A name of blanks stores nothing and brings the filter back to "All".
    m_controller->setSelectedLocation(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
}

// Deletes after a confirmation. The table is held by value because the tile that supplied it can
// be replaced while the question is open.
QCoro::Task<> TablesDefinitionsScreen::deleteTable(TableDef table) {
    QPointer<TablesDefinitionsScreen> self(this);
    const QString title = t("Delete table", "Obriši sto");
    const QString message =
        t("Are you sure you want to delete ", "Da li si siguran da želiš obrisati ",
          "Da li si siguran da želiš da obrišeš ") +
        QStringLiteral("\"") + table.numberLabel + QStringLiteral("\"?\n\n") +
        t("This action cannot be undone.", "Ova akcija se ne može poništiti.", "Ova akcija ne može da se poništi.");
    const QString cancel = t("Cancel", "Otkaži"), confirm = t("Delete", "Obriši");
    const bool yes = co_await platform::showConfirm(this, title, message, cancel, confirm, true);
    // The screen may have been closed during the question, and `m_controller` can be read only
    // while it exists.
    if (!self || !yes) co_return;
    co_await m_controller->deleteTable(table.id);
}

}  // namespace settings::tables
