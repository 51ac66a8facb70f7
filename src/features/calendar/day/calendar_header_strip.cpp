/*
 * Builds and updates the calendar's header: a row with the month box, hub buttons, employees menu,
 * today button and focus toggle, above a sideways scrolling strip of day chips. refresh() is the
 * way in: it binds the strip to a controller and copies the controller's state into the widgets,
 * while clicks go back as calls on the controller. The scroll position is shared both ways between
 * the strip's hidden scroll bar and the controller's scroll controller, with m_syncing breaking
 * the loop. Chips are kept as long as the days and the density stay the same, and rebuilt
 * otherwise.
 */
#include "features/calendar/day/calendar_header_strip.h"

#include "core/utils/person_name_script.h"
#include "features/calendar/day/calendar_header_strip_logic.h"
#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "features/calendar/day/desktop_date_strip_scroll_behavior.h"
#include "platform/desktop/clock.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/icon_font.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <tuple>

namespace calendar {

namespace detail {

// The drawn state starts at its end value, so a new chip shows its selection at once; only a later
// setSelectedDay() animates.
DesktopDayChip::DesktopDayChip(const QDate &day, bool selected, bool dense, bool english, QWidget *parent)
    : QAbstractButton(parent),
      m_day(day),
      m_selected(selected),
      m_selectedness(selected ? 1 : 0),
      m_dense(dense),
      m_english(english) {
    setObjectName(QStringLiteral("dayChip_") + day.toString(Qt::ISODate));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void DesktopDayChip::setSelectedDay(bool selected) {
    // refresh() calls this for each chip every time, so an unchanged state must return here or a
    // running animation would start over.
    if (selected == m_selected) return;
    m_selected = selected;
    // The colours move from where they are to the new state over 180 ms.
    if (m_animation) m_animation->stop();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(m_selectedness);
    animation->setEndValue(selected ? 1.0 : 0.0);
    animation->setDuration(180);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_selectedness = v.toDouble();
        update();
    });
    m_animation = animation;
    // The animation deletes itself when it ends or is stopped, so each change of state makes a new
    // one.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace {
// Linear mix of each channel: t = 0 gives `from`, t = 1 gives `to`. The easing used by the chip
// doesn't overshoot, which keeps t, and so the channels, within the 0 to 1 that fromRgbF()
// accepts. Alpha is not carried over; the result is opaque.
QColor blend(const QColor &from, const QColor &to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}
}  // namespace

QString DesktopDayChip::weekdayText() const { return weekdayShort(m_day.dayOfWeek(), m_english); }

// The constructor fixes the chip's size from this once, which is why a change of density needs new
// chips.
QSize DesktopDayChip::sizeHint() const { return m_dense ? QSize(49, 36) : QSize(54, 40); }

void DesktopDayChip::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    const double sel = m_selectedness;
    const QColor border = blend(t.chipBorder, t.chipSelectedBorder, sel);
    const QColor fill = blend(t.chipFill, t.chipSelectedFill, sel);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1 + 0.5 * sel));
    p.setBrush(fill);
    // The inset is half of the widest pen (1.5 when selected), so the border's outer half is not
    // cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), t.tileRadius, t.tileRadius);
    QFont small = font();
    small.setPixelSize(m_dense ? t.microPixelSize : t.tinyPixelSize);
    small.setBold(true);
    p.setFont(small);
    p.setPen(blend(QColor(Qt::gray), t.primary, sel));
    const QRectF r = rect();
    // The weekday sits at the bottom of the upper half and the day number at the top of the lower
    // half, so the two stay close together. In a dense chip, 36 high, the weekday's box runs from
    // 3 to 19 and the number's from 18 to 33.
    p.drawText(QRectF(r.left(), r.top() + 3, r.width(), r.height() / 2 - 2), Qt::AlignHCenter | Qt::AlignBottom,
               weekdayText());
    QFont big = font();
    big.setPixelSize(m_dense ? t.notePixelSize : t.cardTitlePixelSize);
    big.setBold(true);
    p.setFont(big);
    p.setPen(t.onSurface);
    p.drawText(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2 - 3), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(m_day.day()));
}

HubIconButton::HubIconButton(const QString &icon, bool compact, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_compact(compact) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void HubIconButton::setCounts(int green, int red) {
    m_green = green;
    m_red = red;
    update();
}

// A count of zero or less has no badge; paintEvent() tests the counts the same way before drawing.
QString HubIconButton::greenBadgeText() const { return m_green > 0 ? QString::number(m_green) : QString(); }
QString HubIconButton::redBadgeText() const { return m_red > 0 ? hubRedBadgeText(m_red) : QString(); }

QSize HubIconButton::sizeHint() const {
    // The square plus the inner margin, and room for the badges sticking out by 6.
    return m_compact ? QSize(24 + 10 + 12, 24 + 6 + 12) : QSize(28 + 20 + 12, 28 + 20 + 12);
}

void HubIconButton::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = m_compact ? 24 : 28;
    // The square is centred, which leaves the badges their room: 28 in a width of 60 leaves 16 on
    // each side, of which a badge takes 6. In the compact form 24 in 46 by 42 leaves 11 at the
    // sides and 9 above.
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QColor tint = t.primary;
    tint.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(square, t.chipRadius, t.chipRadius);
    platform::IconFont::paint(p, square, m_icon, m_compact ? 16 : 18, t.primary);
    // A badge is at least 18 wide and 18 high and grows with its text: text 5 wide still gives 18,
    // text 12 wide gives 22. Its outer edge stays 6 outside the square, so a wider one grows
    // inwards over the icon. Half the height as radius rounds the ends fully, and makes a circle
    // at the minimum size.
    auto badge = [&](const QString &text, const QColor &bg, bool left) {
        QFont f = font();
        f.setPixelSize(t.tinyPixelSize);
        f.setBold(true);
        p.setFont(f);
        const double w = std::max(18.0, QFontMetricsF(f).horizontalAdvance(text) + 10);
        const double h = std::max(18.0, QFontMetricsF(f).height() + 4);
        const QRectF r(left ? square.left() - 6 : square.right() + 6 - w, square.top() - 6, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(r, h / 2, h / 2);
        p.setPen(t.onBadge);
        p.drawText(r, Qt::AlignCenter, text);
    };
    if (m_green > 0) badge(greenBadgeText(), t.positive, true);
    if (m_red > 0) badge(redBadgeText(), t.negative, false);
}

namespace {

// What a row of the employees menu shows of each employee, in menu order.
QStringList menuRows(const QList<EmployeeMini> &employees) {
    QStringList rows;
    rows.reserve(employees.size());
    for (const EmployeeMini &e : employees)
        rows << e.id + QLatin1Char('|') + e.displayName + QLatin1Char('|') + QString::number(e.color);
    return rows;
}

}  // namespace

EmployeesDropdownButton::EmployeesDropdownButton(QWidget *parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("employeesDropdown"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(platform::materialIcon(QStringLiteral("people")));
    connect(this, &QToolButton::clicked, this, &EmployeesDropdownButton::toggleMenu);
}

void EmployeesDropdownButton::setController(CalendarSlotsDesktopController *controller) { m_controller = controller; }

void EmployeesDropdownButton::refresh() {
    if (!m_controller) return;
    setText(
        QStringLiteral("(%1/%2)").arg(m_controller->selectedEmployeeIds.size()).arg(m_controller->employees.size()));
    // While the menu is closed only the button's text needs updating, as toggleMenu() fills a new
    // menu from the controller.
    if (!m_menu) return;
    // The selection is not part of the compared rows. A toggled employee therefore only updates
    // the boxes in place and leaves the list's scroll position alone; a change of ids, names,
    // colours or order rebuilds the menu.
    if (m_menuRows != menuRows(m_controller->employees)) {
        rebuildMenu();
        return;
    }
    for (const EmployeeMini &e : std::as_const(m_controller->employees)) {
        // setChecked() does not emit clicked(), the signal the toggle handler is connected to, so
        // showing the filter here can't change it again.
        if (auto *check = m_menu->findChild<QCheckBox *>(QStringLiteral("employeeCheck_") + e.id))
            check->setChecked(m_controller->selectedEmployeeIds.contains(e.id));
    }
}

void EmployeesDropdownButton::toggleMenu() {
    if (m_menu) {
        m_menu->close();
        return;
    }
    auto *menu = new QFrame(this, Qt::Popup);
    menu->setObjectName(QStringLiteral("employeesMenu"));
    // The menu lives for one opening only: closing destroys it, and the next click on the button
    // builds another.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFrameShape(QFrame::StyledPanel);
    menu->setFixedWidth(280);
    m_menu = menu;
    // m_menu must be set before this call, since rebuildMenu() fills m_menu and returns at once
    // when it is null.
    rebuildMenu();
    menu->move(mapToGlobal(QPoint(0, height())));
    menu->show();
}

void EmployeesDropdownButton::rebuildMenu() {
    if (!m_menu || !m_controller) return;
    m_menuRows = menuRows(m_controller->employees);
    // A widget holds only one layout, so the old one has to go before the new one is made.
    // Deleting a layout leaves its widgets alive; the loop below removes those.
    delete m_menu->layout();
    // Removal is put off to the event loop, so a child whose click is still being handled is not
    // destroyed under its own handler.
    for (QWidget *child : m_menu->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) child->deleteLater();
    auto *column = new QVBoxLayout(m_menu);
    column->setContentsMargins(12, 10, 12, 10);
    auto *title = new QLabel(QStringLiteral("Radnici"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *list = new QScrollArea;
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setMaximumHeight(260);
    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    const QString tag = QLocale().bcp47Name();
    QPointer<CalendarSlotsDesktopController> controller = m_controller;
    for (const EmployeeMini &e : m_controller->employees) {
        // The whole row is a tap target, the box included.
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("employeeRow_") + e.id);
        row->setProperty("zdVariant", QStringLiteral("text"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        auto *check = new QCheckBox;
        check->setObjectName(QStringLiteral("employeeCheck_") + e.id);
        check->setChecked(m_controller->selectedEmployeeIds.contains(e.id));
        auto *swatch = new QFrame;
        swatch->setFixedSize(10, 10);
        // The colour is read as 32-bit ARGB and name() drops the alpha: 0xFF2196F3 becomes
        // #2196f3, an opaque swatch.
        swatch->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(quint32(e.color)).name()));
        auto *name = new QLabel;
        // Plain text keeps a name that contains markup characters from being rendered as rich
        // text.
        name->setTextFormat(Qt::PlainText);
        const QString shown = core::formatPersonNameForLocaleTag(e.displayName, tag);
        name->setText(name->fontMetrics().elidedText(shown, Qt::ElideRight, 200));
        h->addWidget(check);
        h->addWidget(swatch);
        h->addWidget(name, 1);
        // Copied, because the handler runs long after this loop, when the controller's list of
        // employees may have changed.
        const QString id = e.id;
        QPointer<QCheckBox> box(check);
        // A click on the box has already flipped it, while a click on the row has not touched it.
        // Setting the box from the controller's filter afterwards is right for both. The pointers
        // are guarded because the controller or the menu may be gone by then.
        const auto toggle = [controller, id, box] {
            if (!controller) return;
            controller->toggleEmployee(id);
            // The last lane is refused without a change: the box shows the filter again.
            if (box) box->setChecked(controller->selectedEmployeeIds.contains(id));
        };
        // The box takes its own mouse click and the row doesn't see it, so one click toggles the
        // employee once, wherever it lands.
        connect(check, &QCheckBox::clicked, this, toggle);
        connect(row, &QPushButton::clicked, this, toggle);
        rowsLayout->addWidget(row);
    }
    rowsLayout->addStretch();
    list->setWidget(rows);
    column->addWidget(list);
    auto *bottom = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("Sve"));
    all->setObjectName(QStringLiteral("employeesAll"));
    auto *close = new QPushButton(QStringLiteral("Zatvori"));
    close->setObjectName(QStringLiteral("employeesClose"));
    // The boxes are not touched here; they follow the new filter at the next refresh().
    connect(all, &QPushButton::clicked, this, [controller] {
        if (controller) controller->selectAllEmployees();
    });
    QPointer<QFrame> menu = m_menu;
    connect(close, &QPushButton::clicked, this, [menu] {
        if (menu) menu->close();
    });
    bottom->addWidget(all);
    bottom->addStretch();
    bottom->addWidget(close);
    column->addLayout(bottom);
}

}  // namespace detail

MonthYearDropdown::MonthYearDropdown(int monthsCount, bool dense, QWidget *parent)
    : QComboBox(parent), m_monthsCount(monthsCount), m_dense(dense) {
    setObjectName(QStringLiteral("monthYearDropdown"));
    // activated() comes only from the user's choice, not from setCurrentIndex(), so a month set
    // through setMonth() is not reported back. The chosen month is read from the item's data, not
    // from its label.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_setting || index < 0) return;
        if (onChanged) onChanged(itemData(index).toDate());
    });
}

void MonthYearDropdown::setMonth(const QDate &month, const QLocale &locale) {
    m_setting = true;
    const QList<QDate> items = detail::monthYearItems(platform::Clock::now().date(), m_monthsCount);
    // The items change only with the current month or the language.
    if (items != m_items || locale.name() != m_localeName) {
        m_items = items;
        m_localeName = locale.name();
        clear();
        // Each month leads with a primary dot; the pixmap's blank right part is the gap after it.
        const int dot = m_dense ? 6 : 8;
        const int gap = m_dense ? 4 : 10;
        // The pixmap is sized in device pixels and then told its ratio, so the dot stays sharp on
        // scaled screens. At ratio 2 a full-size mark, dot 8 and gap 10, has 36 by 16 pixels and
        // is drawn as 18 by 8.
        QPixmap mark(QSize(dot + gap, dot) * devicePixelRatioF());
        mark.setDevicePixelRatio(devicePixelRatioF());
        // A new pixmap's content is undefined, so it has to be cleared before the dot is drawn;
        // this also makes the gap blank.
        mark.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the icons.
            QPainter p(&mark);
            p.setRenderHint(QPainter::Antialiasing);
            QColor c = platform::ThemeTokens::current().primary;
            c.setAlphaF(0.9f);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(0, 0, dot, dot));
        }
        setIconSize(QSize(dot + gap, dot));
        for (const QDate &m : items) addItem(QIcon(mark), detail::monthYearLabel(m, m_dense, locale), m);
    }
    // A value that is not among the items gives index -1, which leaves the box without a current
    // item.
    setCurrentIndex(int(items.indexOf(detail::monthYearValue(month, items))));
    m_setting = false;
}

CalendarHeaderStrip::CalendarHeaderStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarHeaderStrip"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 0);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    m_month = new MonthYearDropdown(24, false);
    m_employees = new detail::EmployeesDropdownButton;
    m_today = new QPushButton;
    m_today->setObjectName(QStringLiteral("calendarToday"));
    row->addWidget(m_month);
    row->addStretch();
    // The hubs, whose counts and presses the screen hands over (setHubs).
    m_manualCallsHub = new detail::HubIconButton(QStringLiteral("phone"), false);
    m_manualCallsHub->setObjectName(QStringLiteral("hubManualCalls"));
    // Stays hidden until a refresh() with the dense layout shows it.
    m_manualCallsHub->hide();
    row->addWidget(m_manualCallsHub);
    connect(m_manualCallsHub, &QAbstractButton::clicked, this, [this] {
        // The callback is copied before it runs, so a setHubs() called from inside it can't
        // destroy the function being executed.
        if (const auto press = m_hubValues.onManualCalls) press();
    });
    using Press = std::function<void()> CalendarHeaderHubs::*;
    // The order of this table is the order of m_hubs, and setHubs() hands out the counts by index:
    // 0 consultations, 1 health cards, 2 chats. A new or moved row must be matched there. Each
    // button keeps a pointer to a member, not the callback itself, so callbacks set later work
    // without connecting again.
    const std::tuple<const char *, const char *, Press> hubs[] = {
        {"help", "hubConsultations", &CalendarHeaderHubs::onConsultations},
        {"medical_information", "hubHealthCards", &CalendarHeaderHubs::onHealthCards},
        {"chat", "hubChats", &CalendarHeaderHubs::onChats}};
    for (const auto &[icon, name, press] : hubs) {
        auto *hub = new detail::HubIconButton(QString::fromLatin1(icon), false);
        hub->setObjectName(QString::fromLatin1(name));
        connect(hub, &QAbstractButton::clicked, this, [this, press = press] {
            if (const auto run = m_hubValues.*press) run();
        });
        m_hubs << hub;
        row->addWidget(hub);
    }
    row->addWidget(m_employees);
    row->addWidget(m_today);
    m_focusToggle = new QToolButton;
    m_focusToggle->setObjectName(QStringLiteral("calendarFocusToggle"));
    m_focusToggle->setAutoRaise(true);
    connect(m_focusToggle, &QToolButton::clicked, this, [this] {
        if (m_onFocusToggle) m_onFocusToggle();
    });
    row->addWidget(m_focusToggle);
    // Gives the toggle its icon and tooltip before the first real call; until then a click does
    // nothing, as the callback is empty.
    setFocusMode(false, {});
    column->addLayout(row);
    m_strip = new QScrollArea;
    m_strip->setObjectName(QStringLiteral("calendarDayStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    // The bar is only hidden; its range and value still drive the scrolling.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps its own width instead of being fitted to the viewport, otherwise there
    // would be nothing to scroll. In return refresh() has to size it with adjustSize().
    m_strip->setWidgetResizable(false);
    m_stripContent = new QWidget;
    m_stripLayout = new QHBoxLayout(m_stripContent);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_strip->setWidget(m_stripContent);
    new detail::DesktopDateStripScrollBehavior(m_strip);
    m_strip->viewport()->installEventFilter(this);
    m_stripContent->installEventFilter(this);
    column->addWidget(m_strip);
    // The controller scrolls within the bar's range: it follows the range when the chips' widths
    // change, not only when the strip is resized.
    connect(m_strip->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { bindScroll(); });
    // The bar moves the controller, whose notification would move the bar again. m_syncing, set in
    // both directions, stops the echo.
    connect(m_strip->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncing || !m_controller) return;
        m_syncing = true;
        m_controller->dayStripScrollController.jumpTo(value);
        m_syncing = false;
    });
}

CalendarHeaderStrip::~CalendarHeaderStrip() {
    // The controller can outlive the strip, so the strip lets go of the scroll controller that
    // bindScroll() attached to.
    if (m_controller) m_controller->dayStripScrollController.detach();
}

void CalendarHeaderStrip::bindScroll() {
    if (!m_controller) return;
    platform::ScrollController &s = m_controller->dayStripScrollController;
    s.attach();
    QScrollBar *bar = m_strip->horizontalScrollBar();
    // Content 1750 wide in a viewport of 800 gives the bar a maximum of 950, so the controller
    // learns both the furthest offset and the visible width.
    s.setDimensions(bar->maximum(), m_strip->viewport()->width());
}

void CalendarHeaderStrip::setFocusMode(bool focusMode, std::function<void()> onToggle) {
    m_onFocusToggle = std::move(onToggle);
    // The same tooltips in every language.
    m_focusToggle->setIcon(
        platform::materialIcon(focusMode ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen")));
    m_focusToggle->setToolTip(focusMode ? QStringLiteral("Izlaz iz fokusa") : QStringLiteral("Fokus mod"));
}

void CalendarHeaderStrip::setHubs(CalendarHeaderHubs hubs) {
    m_hubValues = std::move(hubs);
    // Manual calls and health cards have no unread count, so their red badge stays off.
    m_manualCallsHub->setCounts(m_hubValues.manualCalls, 0);
    m_hubs[0]->setCounts(m_hubValues.consultations, m_hubValues.consultationsUnread);
    m_hubs[1]->setCounts(m_hubValues.healthCards, 0);
    m_hubs[2]->setCounts(m_hubValues.chats, m_hubValues.chatsUnread);
}

bool CalendarHeaderStrip::handlePointerSignal(const QPoint &angleDelta, const QPoint &pixelDelta) {
    if (!m_controller || !m_controller->dayStripScrollController.hasClients()) return false;
    // Pixels when the device gives them (trackpads), else the wheel's steps; the wheel's
    // "down" is a move towards later days.
    const QPoint d = !pixelDelta.isNull() ? pixelDelta : angleDelta;
    // Sideways movement wins over vertical. A wheel step down reports y = -120 and so gives +120,
    // to the right; with x = 30 and y = -120 the amount is -30.
    const int amount = d.x() != 0 ? -d.x() : -d.y();
    if (amount == 0) return false;
    QScrollBar *bar = m_strip->horizontalScrollBar();
    // At 900 of 950 a step of 120 stops at 950. The event counts as handled even when the bar is
    // already at its end, so the scroll area doesn't act on it as well.
    bar->setValue(std::clamp(bar->value() + amount, 0, bar->maximum()));
    return true;
}

bool CalendarHeaderStrip::eventFilter(QObject *watched, QEvent *event) {
    // A wheel event goes first to the widget under the pointer, so the filter sits on the
    // viewport, the content and each chip. An event that handlePointerSignal() refuses continues
    // on its normal way.
    const bool inStrip =
        watched == m_strip->viewport() || watched == m_stripContent || qobject_cast<detail::DesktopDayChip *>(watched);
    if (inStrip && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (handlePointerSignal(wheel->angleDelta(), wheel->pixelDelta())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarHeaderStrip::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Needed besides the bar's range signal: when all chips fit, the range stays at 0 while the
    // viewport's width still changes.
    bindScroll();
}

void CalendarHeaderStrip::refresh(CalendarSlotsDesktopController &c, bool dense, bool english, const QLocale &locale) {
    const bool newController = m_controller != &c;
    if (newController) {
        if (m_controller) {
            // Both signals of the former controller are cut first, or its scrolling and changes
            // would keep acting on this strip.
            disconnect(&m_controller->dayStripScrollController, nullptr, this, nullptr);
            disconnect(m_controller.data(), &platform::ChangeNotifier::changed, this, nullptr);
        }
        m_controller = &c;
        m_employees->setController(&c);
        QPointer<CalendarSlotsDesktopController> ctl(&c);
        m_month->onChanged = [ctl](const QDate &month) {
            if (ctl) ctl->selectMonth(month);
        };
        // The other direction of the scroll link: a move made by the controller is copied to the
        // bar, under the same guard.
        connect(&c.dayStripScrollController, &platform::ChangeNotifier::changed, this, [this] {
            if (m_syncing || !m_controller) return;
            m_syncing = true;
            m_strip->horizontalScrollBar()->setValue(int(m_controller->dayStripScrollController.offset()));
            m_syncing = false;
        });
        // Every change of the controller (a day, reservations, the filter) checks on the next
        // frame that the selected day's chip is still in view.
        connect(&c, &platform::ChangeNotifier::changed, this, [this] {
            QPointer<CalendarHeaderStrip> self(this);
            // m_dense is read when the timer fires, not when it is queued, so a refresh() in
            // between is taken into account.
            QTimer::singleShot(0, this, [self] {
                if (self && self->m_controller)
                    detail::ensureSelectedDayVisible(*self->m_controller, self->m_dense, false);
            });
        });
        connect(m_today, &QPushButton::clicked, this, [ctl] {
            if (ctl) ctl->goToToday();
        });
    }
    m_today->setText(english ? QStringLiteral("Today") : QStringLiteral("Danas"));
    m_manualCallsHub->setVisible(dense);
    m_month->setMonth(c.focusedMonth, locale);
    m_employees->refresh();

    const QList<QDate> days = c.visibleDays();
    const QDate today = platform::Clock::now().date();
    // The dot under a chip: green for reservations in the visible lanes, primary for today, both a gradient.
    const int dotHeight = 5;
    auto dotMark = [&](const QDate &d) {
        const bool has = c.hasReservationsForDay(d);
        const bool isToday = d == today;
        return has && isToday ? QStringLiteral("both")
               : has          ? QStringLiteral("reservations")
               : isToday      ? QStringLiteral("today")
                              : QString();
    };
    auto markDot = [](QWidget *dot, const QString &mark) {
        // A new dot's unset mark reads as an empty string, the same as the mark of a day without a
        // dot. The second test lets the first call through for such a day, so it gets its role
        // too; after that an unchanged mark costs nothing.
        if (dot->property("zdMark").toString() == mark && !dot->property("zdRole").isNull()) return;
        dot->setProperty("zdMark", mark);
        platform::setRole(dot, QStringLiteral("dayChipDot"));
    };
    // Keeping the chips lets the change of selection animate and leaves the scroll position alone.
    // m_days, m_chips and m_dots run in parallel, one entry per day, which the indexing below
    // relies on.
    if (days == m_days && dense == m_dense) {
        m_selected = c.selectedDay;
        for (int i = 0; i < m_chips.size(); ++i) {
            m_chips[i]->setSelectedDay(m_days[i] == m_selected);
            markDot(m_dots[i], dotMark(m_days[i]));
        }
        return;
    }
    {
        m_days = days;
        m_selected = c.selectedDay;
        m_dense = dense;
        // The lists hold plain pointers to widgets that the loop below destroys, so they are
        // emptied first.
        m_chips.clear();
        m_dots.clear();
        // takeAt() hands over the item, and deleting an item does not delete its widget, so both
        // are deleted. The cell takes its chip and dot with it.
        while (QLayoutItem *item = m_stripLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_stripLayout->setSpacing(int(detail::dayChipGap(dense)));
        QPointer<CalendarSlotsDesktopController> ctl(&c);
        for (const QDate &d : days) {
            auto *cell = new QWidget;
            auto *v = new QVBoxLayout(cell);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(2);
            auto *chip = new detail::DesktopDayChip(d, d == c.selectedDay, dense, english);
            chip->installEventFilter(this);
            connect(chip, &QAbstractButton::clicked, this, [ctl, d] {
                if (ctl) ctl->selectDay(d);
            });
            v->addWidget(chip);
            // Six wide (seven under a chip of odd width), in the chip's middle.
            auto *dot = new QLabel;
            // A chip of 54 gives 54 - 2 * (27 - 3) = 6, one of 49 gives 49 - 2 * (24 - 3) = 7. The
            // dot's width is thus odd or even like the chip's, so it can be centred on whole
            // pixels.
            dot->setFixedSize(chip->width() - 2 * (chip->width() / 2 - 3), dotHeight);
            markDot(dot, dotMark(d));
            v->addWidget(dot, 0, Qt::AlignHCenter);
            m_dots.append(dot);
            m_stripLayout->addWidget(cell);
            // A layout leaves hidden widgets out of its size, so without this the new cells would
            // be missing when adjustSize() measures the row.
            cell->show();
            m_chips.append(chip);
        }
        m_stripContent->adjustSize();
        // The strip is exactly one row high: chip 40, spacing 2 and dot 5 make 47, or 43 in the
        // dense layout.
        m_strip->setFixedHeight(m_stripContent->sizeHint().height());
        const bool jump = newController;
        QPointer<CalendarHeaderStrip> self(this);
        // Waits for the event loop so that the new chips are laid out first. bindScroll() comes
        // before the visibility check, which needs the new range. `jump` is true only when this
        // refresh() brought a new controller.
        QTimer::singleShot(0, this, [self, jump, dense] {
            if (!self || !self->m_controller) return;
            self->bindScroll();
            detail::ensureSelectedDayVisible(*self->m_controller, dense, jump);
        });
    }
}

}  // namespace calendar
