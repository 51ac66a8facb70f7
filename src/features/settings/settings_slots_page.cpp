/*
 * Shows a list of settings entries beside a pane that holds the chosen entry's screen. A click or
 * key on a row runs choose(), which lets the open pane's pages object before select() stores the
 * id and calls rebuild(). That method makes the rows anew, but replaces the pane only when its key
 * changes, with a widget from screenFor(). Session changes lead to rebuild() too, so list and pane
 * are both derived from m_selectedId there. SettingsSlotsPage wraps this hub and settles the staff
 * flag once.
 */
#include "features/settings/settings_slots_page.h"

#include "app/desktop_layout.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/pictures/pictures_settings_page.h"
#include "features/settings/business_profile/business_profile_screen.h"
#include "features/settings/calendar_view_settings_page.h"
#include "features/settings/employees/employees_screen.h"
#include "features/settings/reservation_rules/reservation_rules_screen.h"
#include "features/settings/services/catalog_screens.h"
#include "features/settings/termins/business_closed_days_in_list_doc_screen.h"
#include "features/settings/termins/employee_availability_page.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/icon.h"
#include "platform/ui/leave_check.h"
#include "platform/ui/navigator.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace settings {

namespace detail {

// Selection is fixed at construction: a new choice makes new tiles in rebuild() and never updates
// an old one.
DesktopSettingsListTile::DesktopSettingsListTile(const SettingsEntry &entry, bool selected, std::function<void()> onTap,
                                                 QWidget *parent)
    : QFrame(parent), m_selected(selected), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("settingsEntry:") + entry.id);
    setProperty("selected", selected);
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets the tile be reached with Tab as well as by click, which keyPressEvent()
    // needs to receive its keys.
    setFocusPolicy(Qt::StrongFocus);
    platform::setRole(this, QStringLiteral("settingsTile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    auto *iconBox = new QFrame;
    iconBox->setObjectName(QStringLiteral("settingsEntryIconBox"));
    iconBox->setFixedSize(34, 34);
    platform::setRole(iconBox,
                      selected ? QStringLiteral("settingsTileIconSelected") : QStringLiteral("settingsTileIcon"));
    auto *boxLayout = new QVBoxLayout(iconBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new platform::Icon(entry.icon, 20);
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    icon->setColor(selected ? t.primary : t.onSurface);
    boxLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(iconBox, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(entry.title);
    title->setObjectName(QStringLiteral("settingsEntryTitle"));
    platform::setRole(title, QStringLiteral("strong"));
    // Two lines at most, the second cut with an ellipsis (never a third line cut through).
    auto *subtitle = new platform::ElidedLabel(entry.subtitle, 2);
    subtitle->setObjectName(QStringLiteral("settingsEntrySubtitle"));
    // The label may cut the text after two lines, so the tooltip carries it whole.
    subtitle->setToolTip(entry.subtitle);
    platform::setRole(subtitle, QStringLiteral("entryHint"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
}

// The tap fires on release and only inside the tile, so pressing, dragging off and letting go
// cancels it.
void DesktopSettingsListTile::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
}

// Return, Enter and Space act as a tap and are used up here; other keys go to the base class,
// which lets them travel on to the parent.
void DesktopSettingsListTile::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

// The key doubles as the object name, which key() reads back and rebuild() compares to decide
// whether the pane can stay. The child becomes the first page of the stack.
EmbeddedPaneNavigatorHost::EmbeddedPaneNavigatorHost(QWidget *child, const QString &key, QWidget *parent)
    : QWidget(parent) {
    setObjectName(key);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new platform::Navigator(key);
    m_navigator->setObjectName(key + QStringLiteral(":navigator"));
    layout->addWidget(m_navigator);
    m_navigator->push(child);
}

QCoro::Task<bool> EmbeddedPaneNavigatorHost::confirmLeave() {
    // Every page of the stack has its say (an editor with unsaved changes asks its question).
    auto ask = platform::LeaveCheck::confirmLeave(m_navigator);
    const bool go = co_await std::move(ask);
    co_return go;
}

// Tab and Backtab pressed in a child climb the parents to this override. The focus chain is a ring
// through the whole window, so from the pane's last field the walk passes the list's rows and
// arrives at the pane's first field again.
bool EmbeddedPaneNavigatorHost::focusNextPrevChild(bool next) {
    // Walk the focus chain but stay inside the pane.
    QWidget *start = QApplication::focusWidget();
    // Without focus inside the pane there is nothing to hold in, so Qt's usual order applies.
    if (!start || !isAncestorOf(start)) return QWidget::focusNextPrevChild(next);
    QWidget *w = start;
    // The cap ends the walk even if the chain never comes back to the starting widget.
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) break;
        // The bit test accepts TabFocus and policies that include it, such as StrongFocus, and
        // passes over widgets that take focus by click only.
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Nothing else in the pane can take focus. Returning true still reports the key as handled, so
    // focus stays where it is and does not leave for the list.
    return true;
}

// Builds the frame that lasts for the page's life; rebuild() fills in texts, rows and pane, so it
// may run only after m_rows, m_card and the labels exist.
DesktopSettingsSlotsPage::DesktopSettingsSlotsPage(core::AppContext &context, core::StoreContext store, bool staff,
                                                   QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_store(std::move(store)),
      m_staff(staff),
      m_selectedId(SettingsEntries::initialId(staff)) {
    setObjectName(QStringLiteral("DesktopSettingsSlotsPage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_master = new QWidget;
    m_master->setObjectName(QStringLiteral("settingsMaster"));
    auto *master = new QVBoxLayout(m_master);
    master->setContentsMargins(12, 14, 8, 12);
    master->setSpacing(4);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("settingsHeading"));
    platform::setRole(m_heading, QStringLiteral("headline"));
    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("settingsCaption"));
    platform::setRole(m_caption, QStringLiteral("small"));
    master->addWidget(m_heading);
    master->addWidget(m_caption);
    master->addWidget(platform::makeDivider());
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsEntriesScroll"));
    // The rows' host follows the viewport's width, which suits the horizontal scroll bar being
    // switched off below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rowsHost = new QWidget;
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(4);
    scroll->setWidget(rowsHost);
    master->addWidget(scroll, 1);
    row->addWidget(m_master);

    auto *detailHost = new QWidget;
    auto *detail = new QVBoxLayout(detailHost);
    const int pad = int(app::DesktopLayout::of(this).innerPanelPadding());
    detail->setContentsMargins(pad, pad, pad, pad);
    m_card = new QFrame;
    m_card->setObjectName(QStringLiteral("settingsPaneCard"));
    platform::setRole(m_card, QStringLiteral("outlinedPane"));
    auto *cardLayout = new QVBoxLayout(m_card);
    // One pixel on each side keeps the pane from covering the card's outermost edge.
    cardLayout->setContentsMargins(1, 1, 1, 1);
    detail->addWidget(m_card);
    row->addWidget(detailHost, 1);

    connect(&context.session(), &core::OwnerSession::changed, this, &DesktopSettingsSlotsPage::rebuild);
    rebuild();
}

// The id is taken by value because the coroutine may be suspended while the question is open, and
// a reference into the tapped tile's callback could dangle once that tile is deleted.
QCoro::Task<> DesktopSettingsSlotsPage::choose(QString id) {
    QPointer<DesktopSettingsSlotsPage> self(this);
    // Choosing the shown entry again, or choosing with no pane yet, asks nothing.
    if (m_pane && id != m_selectedId) {
        auto ask = m_pane->confirmLeave();
        const bool go = co_await std::move(ask);
        // The page may have been destroyed during the wait, so self is tested before any member is
        // touched. A refusal leaves both the selection and the pane as they were.
        if (!self || !go) co_return;
    }
    select(id);
}

void DesktopSettingsSlotsPage::select(const QString &id) {
    // Stored before rebuild(), which reads it for the highlighted row and for the pane.
    m_selectedId = id;
    rebuild();
}

// List width and padding come from the desktop layout, so both are worked out again at each new
// size.
void DesktopSettingsSlotsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const app::DesktopLayout layout = app::DesktopLayout::of(this);
    m_master->setFixedWidth(int(layout.settingsSidebarWidth()));
    const int pad = int(layout.innerPanelPadding());
    // The card's parent is the detail host from the constructor, which no member keeps; its layout
    // holds the padding.
    m_card->parentWidget()->layout()->setContentsMargins(pad, pad, pad, pad);
}

// Safe to repeat for the same state: rows are made anew each time, while an unchanged pane keeps
// its pages and whatever was typed in them.
void DesktopSettingsSlotsPage::rebuild() {
    const auto l10n = m_context.localizations();
    m_heading->setText(l10n->text(QStringLiteral("Postavke"), QStringLiteral("Settings")));
    m_caption->setText(l10n->text(QStringLiteral("Navigacija"), QStringLiteral("Navigation")));
    m_master->setFixedWidth(int(app::DesktopLayout::of(this).settingsSidebarWidth()));
    m_entries = SettingsEntries::build(m_context.session(), *l10n, m_staff);

    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The tile may be the one whose tap is still running, hence deleteLater(); hiding it keeps the
    // old row from showing until then. The closing stretch has no widget, only an item.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QPointer<DesktopSettingsSlotsPage> self(this);
    for (const SettingsEntry &e : m_entries) {
        const QString id = e.id;
        m_rows->addWidget(new DesktopSettingsListTile(e, e.id == m_selectedId, [self, id] {
            // A tap handler cannot await, so choose() runs detached, with a text that describes
            // the task.
            if (self) platform::startDetached(self->choose(id), QStringLiteral("Choosing a settings entry"));
        }));
    }
    // Takes up the spare height so the rows stay at the top; the next rebuild removes it with
    // them.
    m_rows->addStretch(1);

    const int index = SettingsEntries::detailIndex(m_entries, m_selectedId);
    // A negative index means there is no entry to show, and the current pane is left alone.
    if (index < 0) return;
    // The id is read from the entry at that index, so the pane's key belongs to an entry in the
    // list.
    const QString shownId = m_entries.at(index).id;
    const QString key = QStringLiteral("settings-pane-") + shownId;
    // The same choice keeps the pane and every page in it.
    if (m_pane && m_pane->key() == key) return;
    if (m_pane) {
        // Deletion waits for the event loop, but a hidden widget takes no room in a layout, so the
        // new pane fills the card at once.
        m_pane->hide();
        m_pane->deleteLater();
    }
    m_pane = new EmbeddedPaneNavigatorHost(screenFor(shownId), key);
    m_card->layout()->addWidget(m_pane);
}

// Makes a new parentless widget on each call, so rebuild() calls it only after the key check; the
// pane's navigator then receives it. An id added to the entries needs a branch here, or it ends at
// the placeholder.
QWidget *DesktopSettingsSlotsPage::screenFor(const QString &id) {
    const base::BusinessPath business = m_store.business();
    const auto note = m_context.localizations()->isEnglish() ? platform::PlaceholderPage::NoteLanguage::English
                                                             : platform::PlaceholderPage::NoteLanguage::Bosnian;
    if (id == QLatin1String("business_profile")) return new BusinessProfileScreen(m_context, m_store);
    if (id == QLatin1String("closed_days")) return new BusinessClosedDaysInListDocScreen(m_context, business);
    if (id == QLatin1String("availability")) return new EmployeeAvailabilityPage(m_context, business);
    if (id == QLatin1String("reservation_rules")) return new ReservationRulesScreen(m_context, business);
    if (id == QLatin1String("calendar_view")) return new CalendarViewSettingsPage(m_context);
    if (id == QLatin1String("employees")) return new employees::EmployeesScreen(m_context, business);
    // The catalog's screens, each with a catalog controller of its own, dropped with the pane.
    static const QHash<QString, QString> catalogScreens{
        {QStringLiteral("services"), QStringLiteral("ServicesScreen")},
        {QStringLiteral("equipment"), QStringLiteral("EquipmentScreen")},
        {QStringLiteral("inventory"), QStringLiteral("InventoryScreen")},
        {QStringLiteral("health_card"), QStringLiteral("HealthCardSettingsScreen")},
    };
    // These screens get a path put together from the city slug and business id, while the screens
    // above that need a path take m_store.business() directly.
    if (catalogScreens.contains(id))
        return buildCatalogScreen(m_context, catalogScreens.value(id),
                                  base::BusinessPath::fromParts(m_store.citySlug(), business.businessId()));
    if (id == QLatin1String("pictures")) return new pictures::PicturesSettingsPage(m_context, m_store);
    // An entry without a screen of its own: the pane names it.
    return new platform::PlaceholderPage(id, QStringList{business.cityCollection(), business.businessId()}, note);
}

}  // namespace detail

SettingsSlotsPage::SettingsSlotsPage(core::AppContext &context, core::StoreContext store, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SettingsSlotsPage"));
    const auto &selected = context.session().selectedStore();
    // No selected store counts as not staff. The hub keeps this flag for its whole life, so a
    // changed role needs a new page.
    const bool staff = selected && selected->isEmployee();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_hub = new detail::DesktopSettingsSlotsPage(context, std::move(store), staff);
    layout->addWidget(m_hub);
}

}  // namespace settings
