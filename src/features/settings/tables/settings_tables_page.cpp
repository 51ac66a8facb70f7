/*
 * Builds the two-column settings page: tappable entries on the left and the chosen entry's screen
 * in a card on the right. A tap or key press on a tile runs select, which asks the open pane
 * whether it may go, then moves the highlight and calls showEntry to put a new pane around the
 * screen from screenFor. The entry id ties the parts together: it is in the tile's object name, in
 * the pane's key and in the choice of screen. Each tile draws itself from one tint number between
 * 0 and 1, which its animation moves when the selection changes.
 */
#include "features/settings/tables/settings_tables_page.h"
#include "features/pictures/pictures_settings_page.h"

#include "app/desktop_layout.h"
#include "core/app_context.h"
#include "features/settings/business_profile/business_profile_screen.h"
#include "features/settings/calendar_view_settings_page.h"
#include "features/settings/reservation_rules/reservation_rules_screen.h"
#include "features/settings/services/catalog_screens.h"
#include "features/settings/settings_slots_page.h"
#include "features/settings/tables/floorplans_list_page.h"
#include "features/settings/tables/tables_definitions_screen.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/decorations.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

BusinessClosedDaysTablesFlowScreen::BusinessClosedDaysTablesFlowScreen(const base::BusinessPath &business,
                                                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessClosedDaysTablesFlowScreen"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new platform::AppBar(QStringLiteral("Neradni dani")));
    auto *text = new QLabel;
    text->setObjectName(QStringLiteral("closedDaysTablesText"));
    // Plain text is forced because QLabel otherwise guesses the format, and a city or id that
    // looks like markup would be rendered instead of shown as it is.
    text->setTextFormat(Qt::PlainText);
    text->setText(QStringLiteral("TODO: Tables-flow neradni dani\ncity: ") + business.cityCollection() +
                  QStringLiteral("\nbusinessId: ") + business.businessId());
    text->setContentsMargins(16, 16, 16, 16);
    v->addWidget(text);
    v->addStretch();
}

namespace tables_hub {

// Builds the row at its final look: m_tint starts at 1 or 0, so the entry chosen at start does not
// fade in. The animation only runs later, from setSelected.
DesktopTablesListTile::DesktopTablesListTile(const TablesHubEntry &entry, bool selected, std::function<void()> onTap,
                                             QWidget *parent)
    : QFrame(parent), m_selected(selected), m_tint(selected ? 1 : 0), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("tablesEntry:") + entry.id);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy the row would get no key events, and keyPressEvent could not act as a
    // tap.
    setFocusPolicy(Qt::StrongFocus);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(180);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setTint(v.toDouble()); });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    m_iconBox = new QFrame;
    m_iconBox->setObjectName(QStringLiteral("tablesEntryIconBox"));
    m_iconBox->setFixedSize(42, 42);
    auto *boxLayout = new QVBoxLayout(m_iconBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new platform::Icon(entry.icon, 22);
    icon->setObjectName(QStringLiteral("tablesEntryIcon"));
    boxLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(m_iconBox, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(entry.title);
    title->setObjectName(QStringLiteral("tablesEntryTitle"));
    platform::setRole(title, QStringLiteral("strong"));
    // Two lines at most, the second cut with an ellipsis (never a third line cut through).
    auto *subtitle = new platform::ElidedLabel(entry.subtitle, 2);
    subtitle->setObjectName(QStringLiteral("tablesEntrySubtitle"));
    // The label may cut the subtitle after two lines, so the tooltip carries the whole text.
    subtitle->setToolTip(entry.subtitle);
    platform::setRole(subtitle, QStringLiteral("entryHint"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    // Must come last: setTint styles m_iconBox and looks the icon up by name among the children,
    // which works only once the layouts have given both their parents.
    setTint(m_tint);
}

// Fades to the new state from the tint now on screen, so a change in the middle of a fade does not
// jump. A tile deselected at tint 0.4 runs from 0.4 down to 0, still over the full 180 ms. An
// unchanged state returns early and leaves a running fade alone.
void DesktopTablesListTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    m_animation->stop();
    m_animation->setStartValue(m_tint);
    // Both ends are doubles because QVariantAnimation interpolates only between values of the same
    // type; an int here would break the fade.
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

// Applies one step of the fade: it recolours the icon and its box here and leaves the row's own
// background and border to paintEvent through update. It runs for each animation frame and once
// from the constructor.
void DesktopTablesListTile::setTint(double tint) {
    m_tint = tint;
    const auto &t = platform::ThemeTokens::current();
    const QColor ink = platform::ThemeTokens::withAlpha(t.primary, 1.0);
    QColor iconColor = t.onSurface;
    // The icon does not blend; it switches colour once, just past the middle. At exactly 0.5 it
    // still has the rest colour.
    if (tint > 0.5) iconColor = ink;
    if (auto *icon = findChild<platform::Icon *>(QStringLiteral("tablesEntryIcon"))) icon->setColor(iconColor);
    // The fill eases between rest and chosen frame by frame: a colour between two looks, no role's.
    m_iconBox->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(QStringLiteral("#tablesEntryIconBox { background: %1; border-radius: {tileRadius}px; }"))
            .arg(platform::ThemeTokens::css(
                platform::ThemeTokens::withAlpha(tint > 0 ? t.primary : t.onSurface, 0.06 + 0.10 * tint))));
    update();
}

// Paints in two layers: first the opaque surface with the border, then the translucent primary
// colour over it. At tint 1 the fill has alpha 0.10 and the border 0.60; at 0 the fill is
// invisible and the border is the plain outline colour.
void DesktopTablesListTile::paintEvent(QPaintEvent *) {
    const auto &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = platform::ThemeTokens::withAlpha(t.primary, 0.10 * m_tint);
    const QColor border = m_tint > 0 ? platform::ThemeTokens::withAlpha(t.primary, 0.15 + 0.45 * m_tint)
                                     : platform::ThemeTokens::withAlpha(t.outlineVariant, 1.0);
    QColor ground = t.surface;
    p.setPen(QPen(border, 1));
    p.setBrush(ground);
    // A one pixel pen is centred on its path, so the half pixel inset puts the line on whole
    // pixels inside the widget. A row 100 wide is drawn from 0.5 to 99.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, platform::ThemeTokens::current().panelRadius, platform::ThemeTokens::current().panelRadius);
    p.setBrush(fill);
    p.drawRoundedRect(r, platform::ThemeTokens::current().panelRadius, platform::ThemeTokens::current().panelRadius);
}

// The tap counts on release and only inside the row, so dragging off before letting go cancels it.
void DesktopTablesListTile::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
}

void DesktopTablesListTile::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        // Returns without the base call so that the key stops here; other keys go on to the base
        // class, which lets the parent have them.
        return;
    }
    QFrame::keyPressEvent(event);
}

// Order matters at the end: applyLayout reaches the detail margins through the card's parent, so
// the card must already be in its host, and showEntry needs the card's layout to put the pane in.
DesktopSettingsTablesPage::DesktopSettingsTablesPage(core::AppContext &context, core::StoreContext store,
                                                     QWidget *parent)
    : QWidget(parent), m_context(context), m_store(std::move(store)), m_entries(tablesHubEntries()) {
    setObjectName(QStringLiteral("DesktopSettingsTablesPage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_master = new QFrame;
    m_master->setObjectName(QStringLiteral("tablesSettingsMaster"));
    auto *master = new QVBoxLayout(m_master);
    master->setContentsMargins(12, 14, 12, 12);
    master->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("Settings"));
    heading->setObjectName(QStringLiteral("tablesSettingsHeading"));
    platform::setRole(heading, QStringLiteral("headlineHeading"));
    master->addWidget(heading);
    master->addWidget(platform::makeDivider());
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rowsHost = new QWidget;
    auto *rows = new QVBoxLayout(rowsHost);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(8);
    QPointer<DesktopSettingsTablesPage> self(this);
    for (const TablesHubEntry &e : m_entries) {
        // The lambda keeps its own copy of the id, because the loop variable is gone by the time
        // of a tap.
        const QString id = e.id;
        auto *tile = new DesktopTablesListTile(e, e.id == m_selectedId, [self, id] {
            if (self) platform::startDetached(self->select(id), QStringLiteral("Choosing a settings entry"));
        });
        m_tiles.append(tile);
        rows->addWidget(tile);
    }
    // The stretch takes the spare height, so few rows stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(rowsHost);
    master->addWidget(scroll, 1);
    row->addWidget(m_master);

    auto *detailHost = new QWidget;
    auto *detail = new QVBoxLayout(detailHost);
    m_card = new QFrame;
    m_card->setObjectName(QStringLiteral("tablesSettingsPane"));
    platform::setRole(m_card, QStringLiteral("outlinedSurfacePane"));
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    detail->addWidget(m_card);
    row->addWidget(detailHost, 1);
    applyLayout();
    showEntry();
}

void DesktopSettingsTablesPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

// Sets the list width and the padding around the card from the page's current layout. It runs once
// in the constructor and again on each resize, since both values may depend on the size.
void DesktopSettingsTablesPage::applyLayout() {
    const app::DesktopLayout layout = app::DesktopLayout::of(this);
    m_master->setFixedWidth(int(layout.settingsSidebarWidth()));
    const int pad = int(layout.innerPanelPadding());
    m_card->parentWidget()->layout()->setContentsMargins(pad, pad, pad, pad);
}

// The id is taken by value because the coroutine can wait on the pane long after the caller's
// string is gone. Nothing visible changes until the pane has agreed.
QCoro::Task<> DesktopSettingsTablesPage::select(QString id) {
    QPointer<DesktopSettingsTablesPage> self(this);
    // m_switching drops taps that come while the pane is still being asked; otherwise two
    // questions could be open at once and the later answer would decide.
    if (id == m_selectedId || m_switching) co_return;
    if (m_pane) {
        m_switching = true;
        const bool go = co_await m_pane->confirmLeave();
        // The page can be destroyed during the wait, so no member may be touched before this
        // check.
        if (!self) co_return;
        m_switching = false;
        if (!go) co_return;  // a page wants to stay: the entry and its stack remain
    }
    m_selectedId = id;
    // Each tile compares its own object name, so choosing "rules" lights "tablesEntry:rules" and
    // fades out the one lit before; the other tiles return early.
    for (DesktopTablesListTile *tile : m_tiles)
        tile->setSelected(tile->objectName() == QStringLiteral("tablesEntry:") + id);
    showEntry();
}

// Falls back to the first entry when m_selectedId is not in the list, so the list must not be
// empty. The key, such as "tables-settings-rules", tells whether the right pane is already up; if
// so, its page stack is kept.
void DesktopSettingsTablesPage::showEntry() {
    QString shown = m_entries.first().id;
    for (const TablesHubEntry &e : m_entries)
        if (e.id == m_selectedId) shown = e.id;
    const QString key = QStringLiteral("tables-settings-") + shown;
    if (m_pane && m_pane->key() == key) return;
    if (m_pane) {
        m_pane->hide();
        // Deletion waits for the event loop, as the old pane may still be on the call stack after
        // answering confirmLeave. It is hidden first because layouts give hidden widgets no room,
        // so the new pane has the card to itself.
        m_pane->deleteLater();
    }
    m_pane = new settings::detail::EmbeddedPaneNavigatorHost(screenFor(shown), key);
    m_card->layout()->addWidget(m_pane);
}

// Makes a new screen without a parent at each call; the caller hands it straight to the new pane.
// Ids without a branch of their own, "business_profile" among them, end at the profile screen.
QWidget *DesktopSettingsTablesPage::screenFor(const QString &id) {
    const base::BusinessPath business = m_store.business();
    if (id == QLatin1String("closed_days")) return new BusinessClosedDaysTablesFlowScreen(business);
    if (id == QLatin1String("rules")) return new ReservationRulesScreen(m_context, business);
    if (id == QLatin1String("pictures")) return new pictures::PicturesSettingsPage(m_context, m_store);
    // The catalog serves as the menu; its controller goes with the pane.
    if (id == QLatin1String("menu")) return buildCatalogScreen(m_context, QStringLiteral("ServicesScreen"), business);
    if (id == QLatin1String("tables")) return new TablesDefinitionsScreen(m_context, business);
    if (id == QLatin1String("floorplans")) return new FloorplansListPage(m_context, business);
    if (id == QLatin1String("calendar_view")) return new CalendarViewSettingsPage(m_context);
    return new BusinessProfileScreen(m_context, m_store);
}

}  // namespace tables_hub

// Wraps the hub in a layout without margins, so the hub fills the whole tab.
SettingsTablesPage::SettingsTablesPage(core::AppContext &context, core::StoreContext store, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SettingsTablesPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_hub = new tables_hub::DesktopSettingsTablesPage(context, std::move(store), this);
    layout->addWidget(m_hub);
}

}  // namespace settings::tables
