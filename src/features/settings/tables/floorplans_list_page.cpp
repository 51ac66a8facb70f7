/*
 * Shows a business's zones and floor plans as two tabs of cards, with ways to add, rename, switch,
 * duplicate, delete and open them. The page owns a FloorplansController, and each change it
 * reports makes refresh() rebuild the whole body from the controller's present state. Cards
 * therefore hold no state of their own: they copy the id and name they need and start detached
 * coroutines. Those ask through a sheet or a confirmation, check that the page still exists, and
 * then call the controller. The result of a write comes back through the controller's next
 * notification, not from the card.
 */
#include "features/settings/tables/floorplans_list_page.h"

#include "core/app_context.h"
#include "features/settings/tables/empty_state.h"
#include "features/settings/tables/floorplan_editor_page.h"
#include "features/settings/tables/floorplan_meta_sheet.h"
#include "features/settings/tables/tables_settings_rules.h"
#include "features/settings/tables/zone_meta_sheet.h"
#include "features/settings/tables/zone_schedule_page.h"
#include "features/settings/tables/zone_schedule_rules.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/long_press.h"
#include "platform/ui/navigator.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

using Lang = l10n::AppLocalizations::Language;

namespace {

// The floor plan editor's page for one plan, in the pane's stack, on the list's controller.
QWidget *editorPageFor(core::AppContext &context, FloorplansController &controller, const QString &floorplanId) {
    return new FloorplanEditorPage(context, controller, floorplanId);
}

// The floor plan's name and type from the floor plan meta sheet (grid off, cell 24, snap 12).
QCoro::Task<std::optional<FloorplanMetaResult>> askFloorplanMeta(QWidget *context, core::AppContext &ctx, QString title,
                                                                 QString name, std::optional<FloorplanType> type) {
    auto *sheet = new FloorplanMetaSheet(ctx.localizations(), title, name, type, false, 24, 12);
    auto shown = FloorplanMetaSheet::show(context, sheet);
    // An empty result means there is nothing to apply; both callers stop on it.
    const std::optional<FloorplanMetaResult> result = co_await std::move(shown);
    co_return result;
}

// `value` is what the card's menu handler later receives and compares, so it must match the
// strings tested there; `text` is only what the user reads.
platform::PopupMenuButton::Item menuItem(const QString &value, const QString &text, const QString &icon) {
    platform::PopupMenuButton::Item item;
    item.value = value;
    item.text = text;
    item.icon = icon;
    item.objectName = QStringLiteral("menuItem_") + value;
    return item;
}

QWidget *iconTile(const QString &icon) {
    const auto &t = platform::ThemeTokens::current();
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("accentTile"));
    // A glyph of 24 in a square of 44 leaves 10 on each side.
    box->setFixedSize(44, 44);
    platform::setRole(box, QStringLiteral("accentTile"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new platform::Icon(icon, 24);
    glyph->setColor(t.primary);
    l->addWidget(glyph, 0, Qt::AlignCenter);
    return box;
}

}  // namespace

namespace floorplans_list_page {

// The label's object name is also how text() finds it again, so the two must change together.
Chip::Chip(const QString &text, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("floorplansChip"));
    platform::setRole(this, QStringLiteral("floorplansChip"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(8, 2, 8, 2);
    QLabel *label = platform::plainLabel(text, QStringLiteral("floorplansChipText"));
    // Keeps a chip on one line, so that a narrow card does not make it taller than its neighbours.
    label->setWordWrap(false);
    platform::setRole(label, QStringLiteral("smallMedium"));
    l->addWidget(label);
}

QString Chip::text() const {
    auto *label = findChild<QLabel *>(QStringLiteral("floorplansChipText"));
    return label ? label->text() : QString();
}

}  // namespace floorplans_list_page

// Builds the fixed frame once: bar, tabs, scroll area and floating button. Only the scroll area's
// content is replaced later. The controller is bound last, when the widgets that refresh() uses
// exist.
FloorplansListPage::FloorplansListPage(core::AppContext &context, const base::BusinessPath &business, QWidget *parent)
    : QWidget(parent), m_context(context), m_language(context.localizations()->language()) {
    setObjectName(QStringLiteral("FloorplansListPage"));
    m_controller = new FloorplansController(context.firestore(), this);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new platform::AppBar(t("Table maps", "Mapa stolova"));
    m_barAdd = bar->addIconAction(QStringLiteral("floorplansBarAdd"), QStringLiteral("add"), QString(),
                                  [this] { addClicked(); });
    v->addWidget(bar);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("floorplansTabs"));
    m_tabs->addTab(platform::materialIcon(QStringLiteral("layers")), t("Zones", "Zone"));
    m_tabs->addTab(platform::materialIcon(QStringLiteral("table_restaurant")), t("Table plans", "Plan stolova"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    // Connected after both tabs are added: the first tab put into an empty QTabBar changes its
    // current index, and setTab() could then reach refresh() before m_scroll and m_fab exist.
    connect(m_tabs, &QTabBar::currentChanged, this,
            [this](int index) { setTab(index == 0 ? Tab::Zones : Tab::Floorplans); });
    v->addWidget(m_tabs);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("floorplansScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    v->addWidget(m_scroll, 1);
    // A direct child of the page and not in the layout, so it floats over the scroll area;
    // placeFab() gives it its position.
    m_fab = new QPushButton(platform::materialIcon(QStringLiteral("add")), QString(), this);
    m_fab->setObjectName(QStringLiteral("floorplansFab"));
    m_fab->setMinimumHeight(48);
    connect(m_fab, &QPushButton::clicked, this, [this] { addClicked(); });
    // Connected before bind(), so that the notifications from the new binding already reach the
    // page.
    connect(m_controller, &FloorplansController::changed, this, &FloorplansListPage::refresh);
    m_controller->bind(business);
    refresh();
}

// The controller is a child object and is deleted only by the base class destructor, after this
// class's members are gone. Ending its watches here keeps a delivery from reaching a
// half-destroyed page.
FloorplansListPage::~FloorplansListPage() { m_controller->dispose(); }

// English gets the first text and every other language the second. The literals contain letters
// such as "š", hence the conversion from UTF-8.
QString FloorplansListPage::t(const char *en, const char *bs) const {
    return m_language == Lang::En ? QString::fromUtf8(en) : QString::fromUtf8(bs);
}

// Serves both clicks on the tab bar and calls from code. m_tab is set before the tab bar is moved,
// because setCurrentIndex() emits currentChanged and comes back here; the check on the first line
// then ends that second call.
void FloorplansListPage::setTab(Tab tab) {
    if (m_tab == tab) return;
    m_tab = tab;
    m_tabs->setCurrentIndex(tab == Tab::Zones ? 0 : 1);
    refresh();
}

// Both add buttons, in the bar and floating, end up here, so the visible tab decides what is
// created.
void FloorplansListPage::addClicked() {
    if (m_tab == Tab::Zones) platform::startDetached(createZone(), QStringLiteral("Creating a zone"));
    else platform::startDetached(createFloorplan(), QStringLiteral("Creating a floor plan"));
}

void FloorplansListPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeFab();
}

// Puts the button 20 from the right and bottom edges. In a page of 400 by 800, a button of 160 by
// 48 goes to (220, 732). Its size is settled first because the label, and with it the width,
// differs between the tabs.
void FloorplansListPage::placeFab() {
    m_fab->adjustSize();
    m_fab->move(width() - m_fab->width() - 20, height() - m_fab->height() - 20);
    // Keeps the button above the scroll area, which is its sibling and covers the same corner.
    m_fab->raise();
}

// Runs on each controller notification and each change of tab, and can run at any time after
// construction, even while a sheet opened from a card is still waiting.
void FloorplansListPage::refresh() {
    // The add buttons follow the tab at every moment.
    const QString label = m_tab == Tab::Zones ? t("New zone", "Nova zona") : t("New floorplan", "Novi floorplan");
    m_barAdd->setToolTip(label);
    m_fab->setText(label);
    m_fab->setToolTip(label);
    // With the tabs hidden, m_tab is kept, so the same list returns once loading or the error is
    // over.
    const bool showTabs = !m_controller->loading() && !m_controller->error();
    m_tabs->setVisible(showTabs);
    // The old body is taken out and deleted later, not at once as setWidget() would do: this call
    // may come from a signal of a switch or menu inside that very body, which must survive until
    // its handler returns.
    if (QWidget *old = m_scroll->takeWidget()) old->deleteLater();
    m_scroll->setWidget(buildBody());
    placeFab();
}

// Loading wins over an error, and an error wins over the lists, so a failed operation's text
// replaces the cards until the controller clears it. The widget is returned without a parent; the
// scroll area takes ownership in refresh().
QWidget *FloorplansListPage::buildBody() {
    if (m_controller->loading()) {
        auto *box = new QWidget;
        auto *v = new QVBoxLayout(box);
        v->addStretch();
        v->addWidget(new platform::CircularProgress(32), 0, Qt::AlignCenter);
        v->addStretch();
        return box;
    }
    if (m_controller->error()) {
        auto *box = new QWidget;
        auto *v = new QVBoxLayout(box);
        QLabel *error =
            platform::plainLabel(t("Error: ", "Greška: ") + *m_controller->error(), QStringLiteral("floorplansError"));
        error->setAlignment(Qt::AlignCenter);
        platform::setRole(error, QStringLiteral("error"));
        v->addStretch();
        v->addWidget(error);
        v->addStretch();
        return box;
    }
    return m_tab == Tab::Zones ? zonesTab() : floorplansTab();
}

QWidget *FloorplansListPage::zonesTab() {
    if (m_controller->zones().isEmpty()) {
        // The empty state's own button starts the same coroutine as the add buttons.
        return new detail::EmptyState(
            QStringLiteral("layers"), t("No zones", "Nema zona"),
            t("Add zones such as Lower floor, Upper floor, or Garden and choose a floorplan for each.",
              "Dodaj zone poput Donji sprat, Gornji sprat ili Bašta i za svaku izaberi floorplan."),
            t("New zone", "Nova zona"),
            [this] { platform::startDetached(createZone(), QStringLiteral("Creating a zone")); },
            QStringLiteral("zonesEmpty"));
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("zonesTab"));
    auto *v = new QVBoxLayout(box);
    // The wide bottom margin lets the last card scroll clear of the floating button, which at its
    // minimum height takes up 48 + 20 = 68 of these 100.
    v->setContentsMargins(16, 12, 16, 100);
    v->setSpacing(10);
    for (const ZoneMini &z : m_controller->zones()) v->addWidget(zoneCard(z));
    // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
    v->addStretch();
    return box;
}

QWidget *FloorplansListPage::floorplansTab() {
    if (m_controller->floorplans().isEmpty()) {
        return new detail::EmptyState(
            QStringLiteral("map"), t("No floorplans", "Nema floorplanova"),
            t("Add your first floorplan, then arrange tables on it.",
              "Dodaj prvi floorplan pa uredi raspored stolova."),
            t("New floorplan", "Novi floorplan"),
            [this] { platform::startDetached(createFloorplan(), QStringLiteral("Creating a floor plan")); },
            QStringLiteral("floorplansEmpty"));
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("floorplansTab"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 12, 16, 100);
    v->setSpacing(10);
    // The order is the controller's: keepingOrder() has already settled it, so rebuilding the list
    // does not move a plan under the pointer.
    for (const FloorplanMini &f : m_controller->floorplans()) v->addWidget(floorplanCard(f));
    v->addStretch();
    return box;
}

namespace {

// A card of the two lists: icon, name, chips, the active switch with its label, and a menu.
struct CardParts {
    QFrame *card;
    // Handed back empty: the caller adds its chips and then a stretch, which keeps them to the
    // left.
    QHBoxLayout *chips;
};

// Builds the left and middle of a card. The right end follows from addSwitchAndMenu(), which
// appends to the same row and so has to be called after this.
CardParts cardFrame(const QString &name, const QString &icon, const QString &title) {
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setCursor(Qt::PointingHandCursor);
    platform::setRole(card, QStringLiteral("outlinedCardBlock"));
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(12, 10, 8, 10);
    h->setSpacing(12);
    h->addWidget(iconTile(icon));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel *heading = platform::boldLabel(title, QStringLiteral("listCardTitle"));
    heading->setWordWrap(false);
    // Leaves the title's own width out of the layout, so that a long name is cut off instead of
    // pushing the switch and the menu out of the card.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(heading);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    texts->addLayout(chips);
    h->addLayout(texts, 1);
    return {card, chips};
}

// The card's right end: the active switch with its label under it, then the menu.
void addSwitchAndMenu(const CardParts &parts, const QString &prefix, bool active, const QString &activeText,
                      std::function<void(bool)> onToggle, const QList<platform::PopupMenuButton::Item> &items,
                      std::function<void(const QString &)> onChoose) {
    // The cast holds because cardFrame() gives each card a QHBoxLayout; a change of layout there
    // must be made here too.
    auto *layout = static_cast<QHBoxLayout *>(parts.card->layout());
    auto *switchBox = new QVBoxLayout;
    auto *sw = new platform::Switch;
    sw->setObjectName(prefix + QStringLiteral("Active"));
    // Set before the signal is connected, so that showing the stored state cannot start a write.
    sw->setChecked(active);
    // The card is the connection's context, so the handler goes when refresh() discards the card.
    QObject::connect(sw, &platform::Switch::clicked, parts.card, [onToggle](bool on) { onToggle(on); });
    switchBox->addWidget(sw, 0, Qt::AlignHCenter);
    auto *state = new QLabel(activeText);
    platform::setRole(state, QStringLiteral("caption"));
    switchBox->addWidget(state, 0, Qt::AlignHCenter);
    layout->addLayout(switchBox);
    auto *menu = new platform::PopupMenuButton;
    menu->setObjectName(prefix + QStringLiteral("Menu"));
    menu->setFace(new platform::Icon(QStringLiteral("more_vert"), 22));
    menu->setItems(items);
    QObject::connect(menu, &platform::PopupMenuButton::selected, parts.card,
                     [onChoose](const QVariant &value) { onChoose(value.toString()); });
    layout->addWidget(menu);
}

}  // namespace

QWidget *FloorplansListPage::zoneCard(const ZoneMini &zone) {
    auto parts = cardFrame(QStringLiteral("zoneCard:") + zone.id, QStringLiteral("layers"), zone.name);
    const QString activeText = zone.active ? t("Active", "Aktivna") : t("Inactive", "Neaktivna");
    parts.chips->addWidget(new floorplans_list_page::Chip(activeText));
    // A zone stores just the id of its default plan. The name is looked up in the controller's
    // present list at each rebuild, so a renamed plan shows here after the next refresh.
    parts.chips->addWidget(new floorplans_list_page::Chip(floorplans_list::defaultChip(
        floorplans_list::findFloorplanName(m_controller->floorplans(), zone.defaultFloorplanId), m_language)));
    // No chip is added when the rule gives no text for this count.
    if (const auto rules = floorplans_list::rulesChip(zone.rulesCount, m_language))
        parts.chips->addWidget(new floorplans_list_page::Chip(*rules));
    parts.chips->addStretch();
    // Copies, because `zone` refers to an element of the controller's list, which the next
    // delivery replaces while the handlers below may still be in use.
    const QString id = zone.id, name = zone.name;
    addSwitchAndMenu(
        parts, QStringLiteral("zone"), zone.active, activeText,
        [this, id](bool on) {
            // The write runs detached and the card is not altered here. New data or a recorded
            // failure reaches the page as a notification and rebuilds it.
            platform::startDetached(m_controller->setZoneActive(on, id), QStringLiteral("Switching a zone"));
        },
        {menuItem(QStringLiteral("rename"), t("Rename", "Preimenuj"), QStringLiteral("edit")),
         menuItem(QStringLiteral("delete"), t("Delete", "Obriši"), QStringLiteral("delete"))},
        [this, id, name](const QString &v) {
            // What is not "rename" falls through to deletion, so a new menu item needs its own
            // branch before the else.
            if (v == QLatin1String("rename"))
                platform::startDetached(renameZone(id, name), QStringLiteral("Renaming a zone"));
            else platform::startDetached(deleteZone(id, name), QStringLiteral("Deleting a zone"));
        });
    new platform::Tap(parts.card, [this, id, name] { openZone(id, name); });
    return parts.card;
}

QWidget *FloorplansListPage::floorplanCard(const FloorplanMini &plan) {
    auto parts =
        cardFrame(QStringLiteral("floorplanCard:") + plan.id,
                  plan.type == FloorplanType::Outdoor ? QStringLiteral("park") : QStringLiteral("home"), plan.name);
    parts.chips->addWidget(new floorplans_list_page::Chip(
        plan.type == FloorplanType::Outdoor ? QStringLiteral("Outdoor") : QStringLiteral("Indoor")));
    parts.chips->addWidget(new floorplans_list_page::Chip(floorplans_list::tablesChip(plan.tableCount, m_language)));
    const QString activeText = plan.active ? t("Active", "Aktivna") : t("Inactive", "Neaktivna");
    // Unlike a zone, a plan gets a state chip only when it is inactive; the switch's label shows
    // the state in both cases.
    if (!plan.active) parts.chips->addWidget(new floorplans_list_page::Chip(activeText));
    // The text is empty when the plan has no valid update time.
    if (!plan.updatedText.isEmpty()) parts.chips->addWidget(new floorplans_list_page::Chip(plan.updatedText));
    parts.chips->addStretch();
    const QString id = plan.id, name = plan.name;
    addSwitchAndMenu(
        parts, QStringLiteral("floorplan"), plan.active, activeText,
        [this, id](bool on) {
            platform::startDetached(m_controller->setFloorplanActive(on, id), QStringLiteral("Switching a floor plan"));
        },
        {menuItem(QStringLiteral("rename"), t("Rename", "Preimenuj"), QStringLiteral("edit")),
         menuItem(QStringLiteral("duplicate"), t("Duplicate", "Dupliraj"), QStringLiteral("content_copy")),
         menuItem(QStringLiteral("delete"), t("Delete", "Obriši"), QStringLiteral("delete"))},
        [this, id, name](const QString &v) {
            // As on the zone card, the last branch deletes, so each further item must be tested
            // before it. Duplicating is the one choice that goes straight to the controller,
            // without asking anything first.
            if (v == QLatin1String("rename"))
                platform::startDetached(renameFloorplan(id, name), QStringLiteral("Renaming a floor plan"));
            else if (v == QLatin1String("duplicate"))
                platform::startDetached(m_controller->duplicateFloorplan(id),
                                        QStringLiteral("Duplicating a floor plan"));
            else platform::startDetached(deleteFloorplan(id, name), QStringLiteral("Deleting a floor plan"));
        });
    new platform::Tap(parts.card, [this, id] { openEditor(id); });
    return parts.card;
}

// The editor works on this page's controller, passed by reference, so this page has to stay alive
// while the editor is open. Without a navigator nothing happens.
void FloorplansListPage::openEditor(const QString &floorplanId) {
    auto *navigator = platform::Navigator::of(this);
    if (!navigator) return;
    navigator->push(editorPageFor(m_context, *m_controller, floorplanId));
}

void FloorplansListPage::openZone(const QString &zoneId, const QString &name) {
    auto *navigator = platform::Navigator::of(this);
    if (!navigator) return;
    // The schedule page shares the controller too, under the same condition as the editor.
    navigator->push(new ZoneSchedulePage(m_context, zoneId, name, *m_controller));
}

// Asks for name and type, creates the plan, then opens it in the editor. Each step can end the
// sequence quietly: a dismissed sheet, a name of nothing but spaces, or no id from the controller,
// which has then recorded the reason itself.
QCoro::Task<> FloorplansListPage::createFloorplan() {
    QPointer<FloorplansListPage> self(this);
    const QString title = t("New floorplan", "Novi floorplan");
    const QString empty;
    const std::optional<FloorplanType> indoor = FloorplanType::Indoor;
    const auto answer = co_await askFloorplanMeta(this, m_context, title, empty, indoor);
    // `self` is tested first because the page may have been deleted while the sheet was open; no
    // member may be touched before that. A name such as "  Terrace " is stored as "Terrace".
    if (!self || !answer || answer->name.trimmed().isEmpty()) co_return;
    const QString name = answer->name.trimmed();
    const auto id = co_await m_controller->createFloorplan(name, answer->type);
    // Checked again, since the write was a second suspension during which the page could close.
    if (!self || !id) co_return;
    openEditor(*id);
}

// Offers the plans that activeFloorplans() gives and preselects the first of them; with none on
// offer the sheet starts without a default.
QCoro::Task<> FloorplansListPage::createZone() {
    QPointer<FloorplansListPage> self(this);
    const QList<FloorplanMini> offered = zone_schedule::activeFloorplans(m_controller->floorplans());
    const std::optional<QString> preset = offered.isEmpty() ? std::nullopt : std::optional<QString>(offered.first().id);
    const QString title = t("New zone", "Nova zona");
    const QString empty;
    const auto result = co_await ZoneMetaSheet::open(this, title, empty, offered, preset, true);
    if (!self || !result || result->name.trimmed().isEmpty()) co_return;
    // The new zone goes to the end: with three zones listed it gets order 3. The count is read
    // after the sheet closes, so zones delivered meanwhile are included.
    const qint64 order = m_controller->zones().size();
    const QString name = result->name.trimmed();
    // Nothing after this touches the page, so `self` needs no further check; the controller
    // records a failure itself.
    co_await m_controller->createZone(result->defaultFloorplanId, name, order);
}

// The id and name are taken by value because the card whose menu started this may be rebuilt and
// deleted while the sheet is open. Only the name is used from the sheet's result; the zone's
// default plan is not written.
QCoro::Task<> FloorplansListPage::renameZone(QString zoneId, QString name) {
    QPointer<FloorplansListPage> self(this);
    const QList<FloorplanMini> offered = zone_schedule::activeFloorplans(m_controller->floorplans());
    const QString title = t("Rename zone", "Preimenuj zonu");
    const std::optional<QString> noDefault;
    const auto result = co_await ZoneMetaSheet::open(this, title, name, offered, noDefault, false);
    if (!self || !result || result->name.trimmed().isEmpty()) co_return;
    const QString newName = result->name.trimmed();
    co_await m_controller->renameZone(zoneId, newName);
}

// Puts the item's name in quotes between question and warning, as in: Are you sure you want to
// delete "Garden"? The longer sentences come in four language variants, the button texts in the
// two that t() knows.
QCoro::Task<bool> FloorplansListPage::confirmDelete(QString title, QString name) {
    const auto l10n = m_context.localizations();
    const QString start = l10n->text({QString::fromUtf8("Da li si siguran da želiš obrisati "),
                                      QStringLiteral("Are you sure you want to delete "),
                                      QString::fromUtf8("Da li si siguran da želiš da obrišeš "),
                                      QString::fromUtf8("Da li si siguran da želiš obrisati ")});
    const QString warning = l10n->text({QString::fromUtf8("Ova akcija se ne može poništiti."),
                                        QStringLiteral("This action cannot be undone."),
                                        QString::fromUtf8("Ova akcija ne može da se poništi."),
                                        QString::fromUtf8("Ova akcija se ne može poništiti.")});
    // The two line breaks set the warning apart as its own paragraph.
    const QString text = start + QStringLiteral("\"") + name + QStringLiteral("\"?\n\n") + warning;
    const QString cancel = t("Cancel", "Otkaži"), confirm = t("Delete", "Obriši");
    const bool yes = co_await platform::showConfirm(this, title, text, cancel, confirm, true);
    co_return yes;
}

// The name serves only the question; the id decides what is deleted. The card disappears when the
// watch delivers the list without it.
QCoro::Task<> FloorplansListPage::deleteZone(QString zoneId, QString name) {
    QPointer<FloorplansListPage> self(this);
    const QString title = t("Delete zone", "Obriši zonu");
    const bool yes = co_await confirmDelete(title, name);
    if (!self || !yes) co_return;
    co_await m_controller->deleteZone(zoneId);
}

// Uses the same sheet as creation but passes no type, and of the answer takes only the name, so a
// rename leaves the plan's type as it was.
QCoro::Task<> FloorplansListPage::renameFloorplan(QString floorplanId, QString name) {
    QPointer<FloorplansListPage> self(this);
    const QString title = t("Rename floorplan", "Preimenuj floorplan");
    const std::optional<FloorplanType> noType;
    const auto answer = co_await askFloorplanMeta(this, m_context, title, name, noType);
    if (!self || !answer || answer->name.trimmed().isEmpty()) co_return;
    const QString newName = answer->name.trimmed();
    co_await m_controller->renameFloorplan(floorplanId, newName);
}

QCoro::Task<> FloorplansListPage::deleteFloorplan(QString floorplanId, QString name) {
    QPointer<FloorplansListPage> self(this);
    const QString title = t("Delete floorplan", "Obriši floorplan");
    const bool yes = co_await confirmDelete(title, name);
    // A page closed while the question was open counts as a no: without `self` there is no
    // controller to call.
    if (!self || !yes) co_return;
    co_await m_controller->deleteFloorplan(floorplanId);
}

}  // namespace settings::tables
