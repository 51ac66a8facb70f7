/*
 * Builds a scrolling form for the calendar's display settings and ties it to the settings manager
 * in both directions. A user's choice becomes a changed copy of the current settings and goes to
 * the manager, whose change signal brings showSettings back to redraw the controls from what was
 * really taken. The m_showing flag breaks the circle, since setting a slider or switch from code
 * emits the same signals as a user's move. The sections have to be built before the controls are
 * connected or filled, because the builders create the widgets that both steps use.
 */
#include "features/settings/calendar_view_settings_page.h"

#include "core/app_context.h"
#include "features/settings/calendar_view_settings_manager.h"
#include "l10n/app_localizations.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace settings {

namespace {

// Read anew on each call, so a caller gets the colour of the theme in force at that moment.
QColor accent() { return platform::ThemeTokens::current().primary; }

// `role`: one of the application style sheet's label looks, or none.
QLabel *label(const QString &name, const QString &text, const QString &role) {
    // Created without a parent; the layout it is added to hands it to the widget that layout
    // belongs to.
    auto *l = new QLabel(text);
    l->setObjectName(name);
    l->setWordWrap(true);
    if (!role.isEmpty()) platform::setRole(l, role);
    return l;
}

QFrame *card() {
    auto *f = new QFrame;
    f->setObjectName(QStringLiteral("calendarSettingsCard"));
    platform::setRole(f, QStringLiteral("outlined"));
    // A layout constructed with the frame installs itself on it, which is why callers can reach it
    // through layout() and append rows from top to bottom.
    new QVBoxLayout(f);
    f->layout()->setContentsMargins(14, 12, 14, 12);
    f->layout()->setSpacing(10);
    return f;
}

// A leading accent icon beside a title and its description, with the control below or beside.
QWidget *tile(const QString &icon, const QString &title, const QString &description, QWidget *control, bool beside) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    auto *i = new platform::Icon(icon, 22);
    i->setColor(accent());
    row->addWidget(i, 0, Qt::AlignTop);
    // Has no parent yet; addLayout below adopts it and the labels already in it.
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(label(QString(), title, QStringLiteral("semibold")));
    col->addWidget(label(QString(), description, QStringLiteral("softHint")));
    // A control below shares the text column and its width, as the combo boxes and the slider do;
    // the two switches go beside the text instead.
    if (!beside) col->addWidget(control);
    row->addLayout(col, 1);
    if (beside) row->addWidget(control, 0, Qt::AlignVCenter);
    return w;
}

QComboBox *combo(const QString &name, const QList<int> &values, const std::function<QString(int)> &text) {
    auto *c = new QComboBox;
    c->setObjectName(name);
    // The number travels as item data next to its text, so reading and selecting work on values
    // and the wording can change freely.
    for (int v : values) c->addItem(text(v), v);
    return c;
}

// Both ends are included: range(1, 15) gives fifteen entries, and a start above the end gives an
// empty list.
QList<int> range(int from, int to) {
    QList<int> list;
    for (int i = from; i <= to; ++i) list << i;
    return list;
}

// Pads to two digits: 7 becomes 07:00, and 24 stays 24:00 for the end of the day.
QString hourText(int h) { return QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')); }

// A section's title and caption above its card.
void section(QVBoxLayout *col, const QString &title, const QString &caption) {
    col->addSpacing(6);
    col->addWidget(label(QString(), title, QStringLiteral("subheading")));
    col->addWidget(label(QString(), caption, QStringLiteral("softHint")));
}

}  // namespace

CalendarViewSettingsPage::CalendarViewSettingsPage(core::AppContext &context, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CalendarViewSettingsPage"));
    // May be null when the context holds no such manager; the page is then still built, but
    // disabled.
    m_manager = context.find<CalendarViewSettingsManager>();
    m_l10n = context.localizations();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(buildHeader());

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(18, 4, 18, 18);
    col->setSpacing(8);
    // The scroll area takes ownership of body, and because it is resizable the form follows the
    // width of the page.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    addGridSection(col);
    addDisplaySection(col);
    addBehaviourSection(col);
    col->addWidget(buildHint());
    col->addStretch(1);

    if (!m_manager) {
        body->setEnabled(false);
        // The reset button sits in the header, outside body, so disabling body does not reach it.
        m_reset->setEnabled(false);
        // Leaves before the two calls below, which both use the manager without checking it for
        // null.
        return;
    }
    // Connecting first does no harm: the filling that follows runs with m_showing set, so it is
    // not taken for user input.
    connectControls(m_manager);
    showSettings();
}

QString CalendarViewSettingsPage::localized(const char *bs, const char *en, const char *sr) const {
    using T = l10n::AppLocalizations::Texts;
    // The literals hold letters such as š and ž as UTF-8 bytes, so they are decoded with fromUtf8
    // rather than as Latin-1.
    return m_l10n->text(T{QString::fromUtf8(bs), QString::fromUtf8(en), QString::fromUtf8(sr), QString()});
}

// The title with the reset button.
QWidget *CalendarViewSettingsPage::buildHeader() {
    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(18, 14, 18, 8);
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("calendarSettingsTitle"),
                            localized("Podešavanje kalendara", "Calendar settings"), QStringLiteral("headline")));
    titles->addWidget(label(
        QStringLiteral("calendarSettingsCaption"),
        localized("Prilagodi prikaz, mrežu i ponašanje kalendara.", "Adjust the view, grid, and calendar behavior."),
        QStringLiteral("softHint")));
    barRow->addLayout(titles, 1);
    // Kept as a member because the constructor disables it and connectControls connects it.
    m_reset = new QPushButton(platform::materialIcon(QStringLiteral("refresh")), localized("Resetuj", "Reset"));
    m_reset->setObjectName(QStringLiteral("calendarSettingsReset"));
    platform::setButtonVariant(m_reset, QStringLiteral("text"));
    barRow->addWidget(m_reset, 0, Qt::AlignTop);
    return bar;
}

// The snap step of clicks and drags.
void CalendarViewSettingsPage::addGridSection(QVBoxLayout *col) {
    section(col, localized("Mreža i biranje", "Grid and selection"),
            localized("Osnovna pravila klika, prevlačenja i hvatanja termina.",
                      "Basic rules for clicking, dragging, and snapping appointments."));
    QFrame *grid = card();
    // The steps on offer are a fixed list; a stored step outside it, such as 20, leaves the box
    // without a selection.
    m_snap = combo(QStringLiteral("calendarSnap"), {5, 10, 15, 30},
                   [](int v) { return QString::number(v) + QStringLiteral(" min"); });
    grid->layout()->addWidget(
        tile(QStringLiteral("grid_on"), localized("Korak pomjeranja", "Snap step", "Korak pomeranja"),
             localized("Na koliko minuta se hvata klik i prevlačenje.", "How many minutes the click and drag snap to."),
             m_snap, false));
    col->addWidget(grid);
}

// The visible hours, the space between them and the employees a screen holds.
void CalendarViewSettingsPage::addDisplaySection(QVBoxLayout *col) {
    section(col, localized("Prikaz", "Display"),
            localized("Podesi šta se vidi na ekranu i koliko prostora zauzima.",
                      "Adjust what is visible on screen and how much space it takes."));
    QFrame *display = card();
    auto *hours = new QWidget;
    auto *hoursRow = new QHBoxLayout(hours);
    hoursRow->setContentsMargins(0, 0, 0, 0);
    m_start = combo(QStringLiteral("calendarStartHour"), range(0, 23), hourText);
    // Shifted by one hour against the start list, so even the last start, 23:00, has an end to go
    // with it, 24:00.
    m_end = combo(QStringLiteral("calendarEndHour"), range(1, 24), hourText);
    hoursRow->addWidget(tile(QStringLiteral("wb_twilight"), localized("Početni sat", "Start hour"),
                             localized("Od kog sata počinje prikaz.", "Which hour the view starts from."), m_start,
                             false));
    hoursRow->addWidget(tile(QStringLiteral("nights_stay"), localized("Završni sat", "End hour"),
                             localized("Do kog sata traje prikaz.", "Until which hour the view lasts."), m_end, false));
    display->layout()->addWidget(hours);
    display->layout()->addWidget(platform::makeDivider());
    auto *zoomBox = new QWidget;
    auto *zoomRow = new QHBoxLayout(zoomBox);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    m_zoom = new QSlider(Qt::Horizontal);
    m_zoom->setObjectName(QStringLiteral("calendarHourScale"));
    m_zoom->setRange(10, 80);  // steps of 5 percent: 50..400
    // Qt's default page step of 10 would jump by 50 percent here; 1 makes a page move as fine as a
    // single step.
    m_zoom->setPageStep(1);
    // Left empty here, since showSettings writes the percentage.
    m_zoomBadge = label(QStringLiteral("calendarHourScaleBadge"), QString(), QString());
    platform::setRole(m_zoomBadge, QStringLiteral("accentStrong"));
    zoomRow->addWidget(m_zoom, 1);
    zoomRow->addWidget(m_zoomBadge);
    display->layout()->addWidget(tile(QStringLiteral("height"), localized("Razmak između sati", "Space between hours"),
                                      localized("Povećava ili smanjuje vertikalni razmak satnih linija.",
                                                "Increase or decrease the vertical spacing between hour lines."),
                                      zoomBox, false));
    display->layout()->addWidget(platform::makeDivider());
    m_employees = combo(QStringLiteral("calendarMaxEmployees"), range(1, 15), [](int v) { return QString::number(v); });
    display->layout()->addWidget(tile(
        QStringLiteral("view_column"), localized("Radnici na ekranu", "Employees on screen"),
        localized("Koliko kolona radnika staje na širinu ekrana. Ostali se vide skrolovanjem udesno.",
                  "How many employee columns fit across the screen. Others are visible by scrolling to the right."),
        m_employees, false));
    col->addWidget(display);
}

void CalendarViewSettingsPage::addBehaviourSection(QVBoxLayout *col) {
    section(col, localized("Ponašanje", "Behavior"),
            localized("Kako se kalendar ponaša pri otvaranju i tokom rada.",
                      "How the calendar behaves when opening and during use."));
    QFrame *behaviour = card();
    m_scrollToNow = new platform::Switch;
    m_scrollToNow->setObjectName(QStringLiteral("calendarScrollToNow"));
    // A button has to be checkable for setChecked to take effect and for toggled to be emitted,
    // and the page relies on both.
    m_scrollToNow->setCheckable(true);
    m_timeLine = new platform::Switch;
    m_timeLine->setObjectName(QStringLiteral("calendarTimeLine"));
    m_timeLine->setCheckable(true);
    behaviour->layout()->addWidget(
        tile(QStringLiteral("my_location"),
             localized("Skroluj na trenutno vrijeme", "Scroll to current time", "Skroluj na trenutno vreme"),
             localized("Kada otvoriš kalendar, automatski ide na trenutno vrijeme.",
                       "When you open the calendar, it automatically jumps to the current time.",
                       "Kada otvoriš kalendar, automatski ide na trenutno vreme."),
             m_scrollToNow, true));
    behaviour->layout()->addWidget(platform::makeDivider());
    behaviour->layout()->addWidget(tile(
        QStringLiteral("schedule"), localized("Prikaži liniju trenutnog vremena", "Show current time line"),
        localized("Prikazuje liniju koja označava trenutno vrijeme.", "Displays a line that marks the current time.",
                  "Prikazuje liniju koja označava trenutno vreme."),
        m_timeLine, true));
    col->addWidget(behaviour);
}

QWidget *CalendarViewSettingsPage::buildHint() {
    auto *hint = new QFrame;
    hint->setObjectName(QStringLiteral("calendarSettingsHint"));
    platform::setRole(hint, QStringLiteral("accentHint"));
    auto *hintRow = new QHBoxLayout(hint);
    auto *tip = new platform::Icon(QStringLiteral("tips_and_updates"), 20);
    tip->setColor(accent());
    hintRow->addWidget(tip, 0, Qt::AlignTop);
    hintRow->addWidget(
        label(
            QStringLiteral("calendarSettingsHintText"),
            localized(
                "Savjet: prvo podesi početni i završni sat, pa tek onda razmak između sati i broj radnika na ekranu.",
                "Tip: first set the start and end hour, then adjust the spacing between hours and the number of employees on screen."),
            QString()),
        1);
    return hint;
}

void CalendarViewSettingsPage::connectControls(CalendarViewSettingsManager *manager) {
    // Needs no m_showing test, as showSettings never clicks the button; the defaults come back to
    // the controls through the change signal.
    connect(m_reset, &QPushButton::clicked, this, [manager] { manager->reset(); });
    // Each control sends the current settings with its one field changed; a choice of no value
    // is ignored.
    const auto onCombo = [this, manager](QComboBox *box, std::function<CalendarViewSettings::Changes(int)> change) {
        // activated is emitted for a user's choice and not for setCurrentIndex, and it also comes
        // when the current item is picked again. The page is the connection's context, so the
        // handler ends with it, while the plain manager pointer requires the manager to outlive
        // the page.
        connect(box, &QComboBox::activated, this, [this, box, manager, change](int index) {
            const QVariant v = box->itemData(index);
            if (m_showing || !v.isValid()) return;
            manager->update(manager->settings().copyWith(change(v.toInt())));
        });
    };
    onCombo(m_snap, [](int v) { return CalendarViewSettings::Changes{.snapMinutes = v}; });
    // A start that reaches the end hour moves the end as well: with 7 to 21, choosing 21 gives 21
    // to 22, and the end box follows when the change signal redraws the page.
    onCombo(m_start, [](int v) { return CalendarViewSettings::Changes{.visibleStartHour = v}; });
    onCombo(m_end, [](int v) { return CalendarViewSettings::Changes{.visibleEndHour = v}; });
    onCombo(m_employees, [](int v) { return CalendarViewSettings::Changes{.maxVisibleEmployees = v}; });
    connect(m_zoom, &QSlider::valueChanged, this, [this, manager](int step) {
        if (m_showing) return;
        // The reverse of the division in showSettings: step 20 is 100 percent, step 21 is 105.
        manager->update(manager->settings().copyWith({.hourScalePercent = step * 5}));
    });
    connect(m_scrollToNow, &QAbstractButton::toggled, this, [this, manager](bool on) {
        // setChecked in showSettings emits toggled too when the state differs, so without the test
        // a redraw would be sent back as a change.
        if (!m_showing) manager->update(manager->settings().copyWith({.scrollToNow = on}));
    });
    connect(m_timeLine, &QAbstractButton::toggled, this, [this, manager](bool on) {
        if (!m_showing) manager->update(manager->settings().copyWith({.showCurrentTimeLine = on}));
    });
    // Also catches the manager's delayed load, so a page opened before the stored values are in
    // corrects itself.
    connect(manager, &platform::ChangeNotifier::changed, this, &CalendarViewSettingsPage::showSettings);
}

void CalendarViewSettingsPage::showSettings() {
    const CalendarViewSettings &s = m_manager->settings();
    // Must be set before the first control is touched and cleared after the last. It also keeps s
    // steady: s refers to the manager's own settings, which an update from one of these signals
    // would change halfway through.
    m_showing = true;
    const auto choose = [](QComboBox *box, int value) {
        // findData gives -1 for a value the list lacks, and index -1 clears the selection; the
        // setting itself is kept until the user picks something.
        const int i = box->findData(value);
        box->setCurrentIndex(i);
    };
    choose(m_snap, s.snapMinutes);
    choose(m_start, s.visibleStartHour);
    choose(m_end, s.visibleEndHour);
    choose(m_employees, s.maxVisibleEmployees);
    const int percent = std::clamp(s.hourScalePercent, 50, 400);
    // Rounds to the nearest step: 103 / 5 is 20.6, so the slider stands at 21. That position means
    // 105, and m_showing keeps it from being stored over the 103.
    m_zoom->setValue(int(std::lround(percent / 5.0)));
    // Shows the setting itself and not the slider's rounded position, so 103 reads as 103%.
    m_zoomBadge->setText(QString::number(s.hourScalePercent) + QStringLiteral("%"));
    m_scrollToNow->setChecked(s.scrollToNow);
    m_timeLine->setChecked(s.showCurrentTimeLine);
    m_showing = false;
}

}  // namespace settings
