/*
 * Draws the navigation rail and keeps it in step with the application's state. Changes in the
 * session, the notifications, the theme or the language all lead to one refresh, which reads
 * everything again and pushes it into the store switcher and the tab items; their setters are
 * cheap when nothing differs. Clicks travel the other way: a tab click only reports its index to
 * the owner's callback, while a chosen store goes to the session in a detached task. Labels are
 * measured and painted by the same line-breaking helper, so the heights asked for match what is
 * drawn.
 */
#include "features/shell/sidebar.h"

#include "app/desktop_layout.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "features/notifications/notifications_store.h"
#include "features/shell/shell_locations.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/icon_font.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

namespace shell {

namespace {

// Leaves room for the rail's border and its always-shown scroll bar.
constexpr int kItemWidth = Sidebar::railWidth - 24;
constexpr int kAnimationMs = 180;

QColor mix(const QColor &a, const QColor &b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Lays out `text` in at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QStringList linesOf(const QString &text, const QFont &font, int width, int maxLines) {
    QStringList out;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // This is the last line allowed, so it takes all the remaining text rather than only what
        // the layout fitted; elidedText() then adds the ellipsis only if that rest is too wide.
        // With maxLines = 2 the first line is added below as it was broken, and the second comes
        // here because 1 + 1 == 2.
        if (out.size() + 1 == maxLines) {
            const QString rest = text.mid(line.textStart()).trimmed();
            out << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            consumed = int(text.size());
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    return out;
}

// Lines start at the top of the rectangle and step by the font's height, the same unit the size
// hints multiply by. Nothing is clipped here, so a rectangle that is too low lets the text run
// past its bottom.
void paintLines(QPainter &p, const QRect &rect, const QStringList &lines, const QFont &font, const QColor &color) {
    p.setFont(font);
    p.setPen(color);
    const QFontMetrics fm(font);
    int y = rect.top();
    for (const QString &line : lines) {
        p.drawText(QRect(rect.left(), y, rect.width(), fm.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += fm.height();
    }
}

// Reads the theme on each call instead of keeping a font, so a new text size applies at the next
// measuring or painting.
QFont labelFont(bool bold) {
    QFont f;
    f.setPixelSize(platform::ThemeTokens::current().smallPixelSize);
    f.setWeight(bold ? QFont::Bold : QFont::Medium);
    return f;
}

// Selects the chosen store; a refusal (a store the access does not grant, a failed read) is
// shown, never swallowed.
QCoro::Task<> selectStoreAndReport(core::OwnerSession *session, core::StoreContext store, QPointer<QWidget> context) {
    // The store is a by-value parameter, so the coroutine owns its copy. A reference could dangle,
    // since the caller returns while the selection is still running. The session is a bare pointer
    // and must outlive the task.
    auto selecting = session->selectStore(std::move(store));
    const std::optional<QString> failure = co_await platform::failureOf(std::move(selecting));
    // The widget can be destroyed during the wait; the QPointer is then null and there is nowhere
    // left to show the message.
    if (failure && context) platform::Snackbar::show(context, *failure);
}

}  // namespace

// A text of at most two centred lines, cut with an ellipsis; for the store's name.
class TwoLineLabel : public QWidget {
public:
    explicit TwoLineLabel(QWidget *parent = nullptr) : QWidget(parent) {
        // With a fixed vertical policy the height is exactly the size hint's, so setText() has to
        // call updateGeometry() or a name that grows to two lines would keep the height of one.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setText(const QString &text) {
        m_text = text;
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override {
        const QFont f = labelFont(true);
        // Measures at 112 - 24 - 8 = 80 pixels, whereas painting breaks at the real width. An
        // empty name still takes the height of one line.
        const int lines = int(linesOf(m_text, f, kItemWidth - 8, 2).size());
        return QSize(kItemWidth - 8, QFontMetrics(f).height() * std::max(1, lines));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = labelFont(true);
        paintLines(p, rect(), linesOf(m_text, f, width(), 2), f, platform::ThemeTokens::current().onSurface);
    }

private:
    QString m_text;
};

// ---------------------------------------------------------------------------------------------

SidebarItem::SidebarItem(const QString &label, const QString &icon, bool selected, int badgeCount, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_icon(icon), m_selected(selected), m_selection(selected ? 1 : 0) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::TabFocus);
    // The selection level was already set to its end value in the initialiser list, so a new item
    // appears in its final look; the animation runs only for later changes.
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_selection = v.toDouble();
        update();
    });
    m_badge = new platform::Badge(this);
    m_badge->setObjectName(QStringLiteral("sidebarBadge"));
    // Lets clicks on the badge reach the tab beneath it.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    setBadgeCount(badgeCount);
}

// Runs on each refresh, so an unchanged label returns early. A new one can need a different number
// of lines, which is why the geometry is updated as well as the picture.
void SidebarItem::setLabel(const QString &label) {
    if (label == m_label) return;
    m_label = label;
    setToolTip(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void SidebarItem::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    // Stopped before either branch, because a running animation would go on writing the selection
    // level and overwrite the value set for a hidden item.
    m_animation->stop();
    if (isVisible()) {
        // Starts from the level reached so far, so a change of mind midway does not jump: an item
        // deselected at 0.6 fades from 0.6 to 0.
        m_animation->setStartValue(m_selection);
        m_animation->setEndValue(selected ? 1.0 : 0.0);
        m_animation->start();
    } else {
        m_selection = selected ? 1 : 0;
    }
    update();
}

// The colours are set again each time because a theme change also arrives here, by way of the
// refresh. Placing comes last, since the badge's width depends on the number it shows. Negative
// counts become 0.
void SidebarItem::setBadgeCount(int count) {
    m_badgeCount = std::max(0, count);
    m_badge->setColors(platform::ThemeTokens::current().primary, QColor(Qt::white));
    m_badge->setCount(m_badgeCount);
    placeBadge();
}

QSize SidebarItem::sizeHint() const {
    // As tall as its label needs (one line or two), so that every tab fits beside the window's
    // first height.
    const QFont f = labelFont(true);
    // Measured in bold whether selected or not, so that selecting a tab does not change its height
    // and shift the tabs below. With a font height of 14, one line gives 8 + 28 + 6 + 14 + 8 = 64
    // pixels and two lines give 78.
    const int lines = std::max(1, int(linesOf(m_label, f, kItemWidth - 8, 2).size()));
    return QSize(kItemWidth, 8 + iconSize + 6 + lines * QFontMetrics(f).height() + 8);
}

void SidebarItem::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    placeBadge();
}

void SidebarItem::enterEvent(QEnterEvent *event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarItem::leaveEvent(QEvent *event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarItem::placeBadge() {
    m_badge->adjustSize();
    // The pill's centre sits on the icon's top right corner.
    const int iconRight = width() / 2 + iconSize / 2;
    // A third of the badge overlaps the icon, unless it is so wide that it must move left to stay
    // 2 pixels inside the item. In an item 88 wide the icon ends at 44 + 14 = 58: a badge 18 wide
    // goes to min(68, 52) = 52, one 60 wide to min(26, 38) = 26.
    const int x = std::min(width() - m_badge->width() - 2, iconRight - m_badge->width() / 3);
    m_badge->move(x, 3);
    m_badge->raise();
}

void SidebarItem::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The inset of one pixel leaves room for the focus outline, whose pen of 1.5 reaches 0.75
    // beyond the path.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, t.pillButtonRadius, t.pillButtonRadius);
    // The tint follows the animated level, so halfway through its alpha is 0.05. The hover fill
    // below tests the selected flag instead and therefore goes at once when the tab is selected.
    if (m_selection > 0) p.fillPath(shape, platform::ThemeTokens::withAlpha(t.primary, 0.10 * m_selection));
    if (m_hover && !m_selected) p.fillPath(shape, platform::ThemeTokens::withAlpha(t.onSurface, 0.05));
    if (hasFocus()) {
        p.setPen(QPen(platform::ThemeTokens::withAlpha(t.primary, 0.6), 1.5));
        p.drawPath(shape);
    }

    const QColor idle = platform::ThemeTokens::withAlpha(t.onSurface, 0.78);
    const QColor color = mix(idle, t.primary, m_selection);
    const QRectF iconRect((width() - iconSize) / 2.0, 8, iconSize, iconSize);
    platform::IconFont::paint(p, iconRect, m_icon, iconSize, color);

    // The weight switches at once with the flag while the colour fades, since a font weight is not
    // blended here.
    const QFont f = labelFont(m_selected);
    // The offsets must agree with sizeHint(): the text starts at 8 + 28 + 6 = 42, and the 4 pixels
    // on each side give the width of 80 that was measured for an item 88 wide.
    const QRect textRect(4, 8 + iconSize + 6, width() - 8, height() - (8 + iconSize + 6));
    paintLines(p, textRect, linesOf(m_label, f, textRect.width(), 2), f, color);
}

// ---------------------------------------------------------------------------------------------

StoreSwitcherRail::StoreSwitcherRail(const std::optional<core::StoreContext> &current,
                                     const QList<core::StoreContext> &stores, bool canSwitch, Callback onSelect,
                                     QWidget *parent)
    : QWidget(parent), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("storeSwitcher"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_button = new platform::PopupMenuButton;
    m_button->setObjectName(QStringLiteral("storeSwitcherButton"));
    m_button->setMenuRole(QStringLiteral("tallMenu"));
    auto *face = new QWidget;
    // The face lies on top of the button, so it has to let the mouse through for the button to
    // open its menu.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(4, 8, 4, 6);
    column->setSpacing(4);
    auto *icon = new platform::Icon(QStringLiteral("storefront"), 24);
    icon->setColor(platform::ThemeTokens::current().primary);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_label = new TwoLineLabel;
    m_label->setObjectName(QStringLiteral("storeSwitcherName"));
    column->addWidget(m_label);
    m_arrow = new platform::Icon(QStringLiteral("expand_more"), 18);
    m_arrow->setObjectName(QStringLiteral("storeSwitcherArrow"));
    column->addWidget(m_arrow, 0, Qt::AlignHCenter);
    m_button->setFace(face);
    outer->addWidget(m_button);
    // The menu carries only the business path; choose() turns it back into a store.
    connect(m_button, &platform::PopupMenuButton::selected, this,
            [this](const QVariant &value) { choose(value.toString()); });
    // Has to come after the button, label and arrow exist, since it writes to all three.
    update(current, stores, canSwitch);
}

QString StoreSwitcherRail::nameOf(const std::optional<core::StoreContext> &current) {
    return current ? current->effectiveDisplayName() : QStringLiteral("Radnja");
}

// This overload hides QWidget::update() within the class, so a plain repaint must be asked for as
// QWidget::update(). The stores are kept because the menu's answer is looked up in them later.
void StoreSwitcherRail::update(const std::optional<core::StoreContext> &current,
                               const QList<core::StoreContext> &stores, bool canSwitch) {
    m_stores = stores;
    m_name = nameOf(current);
    m_label->setText(m_name);
    m_button->setToolTip(m_name);
    const bool menu = canSwitch && !stores.isEmpty();
    QList<platform::PopupMenuButton::Item> items;
    if (menu) {
        for (const core::StoreContext &s : stores) {
            platform::PopupMenuButton::Item item;
            item.value = s.businessPath;
            item.text = s.effectiveDisplayName();
            // Compared by path, as two stores may share a display name.
            item.icon = current && current->businessPath == s.businessPath ? QStringLiteral("check") : QString();
            item.objectName = QStringLiteral("storeMenuItem:") + s.businessPath;
            items << item;
        }
    }
    // Set even when there is no menu, so that the entries of an earlier, longer list are cleared.
    m_button->setItems(items);
    m_button->setMenuEnabled(menu);
    m_button->setCursor(menu ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_arrow->setVisible(menu);
}

// Asks whether the arrow is shown relative to the rail, so the answer does not depend on the rail
// itself being on screen.
bool StoreSwitcherRail::isMenu() const { return m_arrow->isVisibleTo(const_cast<StoreSwitcherRail *>(this)); }

// A path that is not in the latest list selects nothing, and an empty callback is allowed.
void StoreSwitcherRail::choose(const QString &businessPath) {
    for (const core::StoreContext &s : m_stores) {
        if (s.businessPath != businessPath) continue;
        if (m_onSelect) m_onSelect(s);
        return;
    }
}

// ---------------------------------------------------------------------------------------------

Sidebar::Sidebar(core::AppContext &context, int selectedIndex, std::function<void(int)> onSelect, bool dense,
                 QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_selectedIndex(selectedIndex),
      m_onSelect(std::move(onSelect)),
      m_dense(dense) {
    setObjectName(QStringLiteral("sidebar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *outer = new QVBoxLayout(this);
    m_rail = new QFrame;
    m_rail->setObjectName(QStringLiteral("sidebarRail"));
    m_rail->setFixedWidth(railWidth);
    outer->addWidget(m_rail);

    auto *railLayout = new QVBoxLayout(m_rail);
    railLayout->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("sidebarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setFixedWidth(6);
    railLayout->addWidget(m_scroll);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sidebarContent"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(2, 8, 2, 8);
    column->setSpacing(4);
    // Created empty; the refresh at the end of the constructor fills in the store and the menu.
    m_switcher = new StoreSwitcherRail(std::nullopt, {}, false,
                                       [this](const core::StoreContext &store) { onStoreChosen(store); });
    column->addWidget(m_switcher);
    column->addSpacing(6);
    column->addWidget(platform::makeDivider());
    column->addSpacing(6);
    // Each tab gets an item, including those the user may not open, so that positions in the item
    // list equal tab indexes. Tabs are hidden, not removed. The label given here is a first value
    // that the closing refresh replaces with the current language's.
    for (const ShellTab &tab : ShellTabs::all()) {
        auto *item = new SidebarItem(tab.labelBs, tab.icon, tab.index == selectedIndex, 0);
        item->setObjectName(QStringLiteral("sidebarItem_%1").arg(tab.index));
        const int index = tab.index;
        connect(item, &QAbstractButton::clicked, this, [this, index] {
            // Only reports the click; the highlight moves when the owner calls setSelectedIndex().
            if (m_onSelect) m_onSelect(index);
        });
        m_items << item;
        column->addWidget(item, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    m_scroll->setWidget(content);

    connect(&context.session(), &core::OwnerSession::changed, this, &Sidebar::refresh);
    connect(&context.get<notifications::NotificationsStore>(), &notifications::NotificationsStore::changed, this,
            &Sidebar::refresh);
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, &Sidebar::refresh);
    // The root view switches the localisation first (it listens from before the shell existed),
    // so the labels are the new language's at once, not at the next tab change.
    connect(&context.locale(), &core::AppLocaleManager::changed, this, &Sidebar::refresh);
    refresh();
}

int Sidebar::outerMargin() const { return m_dense ? 4 : int(app::DesktopLayout::of(this).shellMargin()); }

// Updates the items directly, without a full refresh. An index outside the table leaves no tab
// highlighted.
void Sidebar::setSelectedIndex(int index) {
    if (index == m_selectedIndex) return;
    m_selectedIndex = index;
    for (SidebarItem *item : m_items) item->setSelected(m_items.indexOf(item) == index);
}

void Sidebar::setDense(bool dense) {
    if (dense == m_dense) return;
    m_dense = dense;
    refresh();
}

SidebarItem *Sidebar::item(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QList<int> Sidebar::shownIndexes() const {
    QList<int> out;
    // isHidden() concerns the item itself, so a tab still counts as shown when only a widget
    // around it is hidden.
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items.at(i)->isHidden()) out << i;
    return out;
}

void Sidebar::refresh() {
    const core::OwnerSession &session = m_context.session();
    const auto &notifications = m_context.get<notifications::NotificationsStore>();
    const auto l10n = m_context.localizations();

    QList<core::StoreContext> stores;
    if (session.access()) {
        try {
            stores = session.access()->stores();
        } catch (const std::exception &) {
            // An access document the session could read has readable stores; an unreadable
            // one leaves the switcher showing the selected store only.
        }
    }
    const std::optional<core::StoreContext> selected = session.selectedStore();
    std::optional<core::StoreContext> current = selected;
    if (!current && !stores.isEmpty()) current = stores.first();
    // With a single store there is nothing to switch to, so the name is shown without a menu.
    m_switcher->update(current, stores, stores.size() >= 2);

    const bool showReports = selected && selected->canAccessReports();
    const bool showMagacin = session.magacinEnabled();
    for (const ShellTab &tab : ShellTabs::all()) {
        SidebarItem *item = m_items.at(tab.index);
        item->setLabel(l10n->text(tab.labelBs, tab.labelEn));
        item->setSelected(tab.index == m_selectedIndex);
        // Only tabs with a condition have their visibility touched. Hiding the selected tab does
        // not change the selected index; that remains with the owner.
        if (tab.shown == ShellTab::Shown::WithReports) item->setVisible(showReports);
        if (tab.shown == ShellTab::Shown::WithMagacin) item->setVisible(showMagacin);
        if (tab.unreadBadge) item->setBadgeCount(notifications.unreadCount());
    }

    // The margin is worked out only here, so a changed window size takes effect at the next
    // refresh; setDense() relies on this too.
    const int margin = outerMargin();
    layout()->setContentsMargins(margin, margin, margin, margin);
    platform::setFrameRole(m_rail, QStringLiteral("sidebarRail"));
}

// Returns at once and changes nothing on the rail; the new store appears when the session signals
// a change. The store is copied into the task because the reference points into the switcher's
// list, which a refresh may replace meanwhile.
void Sidebar::onStoreChosen(const core::StoreContext &store) {
    platform::startDetached(selectStoreAndReport(&m_context.session(), store, QPointer<QWidget>(this)),
                            QStringLiteral("Choosing a store"));
}

}  // namespace shell
