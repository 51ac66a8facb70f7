/*
 * Draws the two steps of a move as a view of the controller's state and keeps almost no state of
 * its own. Controls call the controller; its change signal schedules a rebuild, which throws the
 * old body and footer away and builds new ones from the current values. A control's enabled state,
 * text and selection are therefore fixed when it is built and change only with the next rebuild.
 * Confirming runs the controller's save, and a successful one pops the page with true for the flow
 * that pushed it.
 */
#include "features/calendar/move/reservation_move_page.h"

#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/move/reservation_move_controller.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"
#include "platform/ui/wheel_to_page.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace {

// A text of the page: its size and weight by `role`, its colour by `tone` (a token's name).
QLabel *label(const QString &name, const QString &text, const QString &role, const QString &tone) {
    auto *l = new QLabel(text);
    l->setObjectName(name);
    // Names and services come from stored data; QLabel's automatic format would render text that
    // looks like HTML instead of showing it as written.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("zdTone", tone);
    platform::setRole(l, role);
    return l;
}

// An empty icon name leaves the button without an icon, and a null variant leaves the property
// unset, so the style sheet's plain button look applies.
QPushButton *button(const QString &name, const QString &text, const QString &icon, const char *variant = nullptr) {
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    if (!icon.isEmpty()) b->setIcon(platform::materialIcon(icon));
    if (variant) b->setProperty("zdVariant", QString::fromLatin1(variant));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The page's column: at most 680 wide, centred in `host`.
QVBoxLayout *centredColumn(QWidget *host, const QMargins &margins) {
    auto *centre = new QHBoxLayout(host);
    centre->setContentsMargins(margins);
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(680);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    centre->addStretch(1);
    // The stretch of 100 against 1 on each side gives the column nearly all of a narrow host. Once
    // it reaches its maximum the side stretches share the rest: in a host 1000 wide with margins
    // of 16, 968 remain, the column takes 680 and each side gets 144.
    centre->addWidget(columnWidget, 100);
    centre->addStretch(1);
    return column;
}

QFrame *card() {
    auto *f = new QFrame;
    f->setProperty("zdRole", QStringLiteral("outlinedCard"));
    return f;
}

}  // namespace

namespace detail {

// The lines arrive already sorted and formatted from the controller's static helper, so this frame
// needs no controller. Its labels are made once here; a different selection gets a new frame
// through the page's rebuild.
MoveEquipmentPlanPreview::MoveEquipmentPlanPreview(const QDateTime &start, const QVariantList &equipmentPlan,
                                                   QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("moveEquipmentPreview"));
    setProperty("zdRole", QStringLiteral("outlinedCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);
    col->addWidget(label(QStringLiteral("moveEquipmentTitle"), QStringLiteral("Novi plan usluga"),
                         QStringLiteral("cardTitleSemibold"), QStringLiteral("onSurface")));
    for (const QString &line : ReservationMoveController::equipmentPlanLines(start, equipmentPlan))
        col->addWidget(label(QStringLiteral("moveEquipmentLine"), line, QStringLiteral("note"),
                             QStringLiteral("onSurfaceVariant")));
}

}  // namespace detail

// The controller is a child of the page and is destroyed with it. The order at the end matters:
// the change signal is connected before the load starts, so no change of the load is missed, and
// the first rebuild already shows the progress ring because a new controller counts as loading.
ReservationMovePage::ReservationMovePage(docs::Firestore &firestore, QString businessPath, QString reservationDocId,
                                         QWidget *parent)
    : QWidget(parent),
      m_controller(
          new ReservationMoveController(firestore, std::move(businessPath), std::move(reservationDocId), this)) {
    setObjectName(QStringLiteral("reservationMovePage"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new platform::AppBar(QStringLiteral("Premjesti rezervaciju"));
    QPointer<ReservationMovePage> self(this);
    QToolButton *back = bar->addBackButton(
        [self] {
            // The button pops the page directly, so it has to check for a running save itself, as
            // the guard installed below does for its own way back.
            if (self && !self->m_controller->saving()) platform::Navigator::popPageOf(self);
        },
        QStringLiteral("Nazad"));
    back->setObjectName(QStringLiteral("moveBack"));
    outer->addWidget(bar);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("moveScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    m_column = centredColumn(holder, QMargins(16, 12, 16, 24));
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);

    // The confirm button stays below the column, in sight however tall the calendar and the
    // starts are, with the column's width and place.
    m_footer = new QFrame;
    m_footer->setObjectName(QStringLiteral("moveFooter"));
    // Before the frame is first shown: a frame's edges count in its layout from then on.
    m_footer->setProperty("zdRole", QStringLiteral("moveFooter"));
    m_footerColumn = centredColumn(m_footer, QMargins(16, 10, 16, 10));
    // The footer stays hidden until a rebuild has a save row to put in it; an empty frame would
    // still show its margins.
    m_footer->hide();
    outer->addWidget(m_footer);

    // While the move is being sent the page stays.
    platform::BackGuard::install(this, [self] { return self && self->m_controller->saving(); });
    connect(m_controller, &platform::ChangeNotifier::changed, this, &ReservationMovePage::requestRebuild);
    rebuild();
    // The returned task is dropped on purpose: a QCoro task starts when called and runs on without
    // its handle. Its outcome reaches the page through the change signal.
    m_controller->load();
}

void ReservationMovePage::requestRebuild() {
    // Never while a control of the old body still handles its own signal.
    if (m_rebuildPending) return;
    // Several changes in one turn of the event loop collapse into one rebuild: the first sets the
    // flag and starts the timer, the others return early.
    m_rebuildPending = true;
    QPointer<ReservationMovePage> self(this);
    // With the page as the timer's context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the rebuild, so that a change arriving during it schedules another one
        // instead of being swallowed.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

// Builds a complete new body from the controller, swaps it for the old one, does the same for the
// footer, and last hands the focus back to the calendar.
void ReservationMovePage::rebuild() {
    // A click into the calendar gave it the wheel; the calendar made anew (after the day's
    // load) keeps it.
    const QWidget *focus = QApplication::focusWidget();
    // Must be read before the pointer is cleared and the old body hidden, since hiding a focused
    // widget takes its focus away. The focus usually sits on a child inside the calendar, hence
    // the ancestor test.
    if (m_calendar && focus && (focus == m_calendar || m_calendar->isAncestorOf(focus))) m_calendarFocusWanted = true;
    // Cleared so that at the end it is set only if this rebuild made a calendar.
    m_calendar = nullptr;
    const ReservationMoveController &c = *m_controller;
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("moveBody"));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    // The heading depends on the snapshot alone, not on the loading state, so it is also drawn
    // beside the progress ring or an error whenever a snapshot is held.
    if (c.planner()) {
        col->addWidget(
            label(QStringLiteral("moveTitle"), c.title(), QStringLiteral("figureBold"), QStringLiteral("onSurface")));
        col->addWidget(label(QStringLiteral("moveCurrentTerm"), c.currentTermLine(), QStringLiteral("bodyText"),
                             QStringLiteral("onSurfaceVariant")));
        const QString duration = c.durationLine();
        if (!duration.isEmpty())
            col->addWidget(label(QStringLiteral("moveDuration"), duration, QStringLiteral("bodyText"),
                                 QStringLiteral("onSurfaceVariant")));
    }
    // An error does not replace the steps: after a failed save the reloaded steps appear below its
    // text, and the owner can choose again.
    if (c.error()) {
        auto *row = new QHBoxLayout;
        row->addWidget(
            label(QStringLiteral("moveError"), *c.error(), QStringLiteral("bodyText"), QStringLiteral("error")), 1);
        QPushButton *refresh = button(QStringLiteral("moveRefresh"), QStringLiteral("Osvježi dostupnost"),
                                      QStringLiteral("refresh"), "text");
        refresh->setEnabled(!c.saving());
        QPointer<ReservationMovePage> self(this);
        connect(refresh, &QPushButton::clicked, this, [self] {
            if (self) self->m_controller->load();
        });
        row->addWidget(refresh, 0, Qt::AlignTop);
        col->addLayout(row);
    }
    // Three outcomes: the ring while loading, the steps once a snapshot is there, and neither when
    // no snapshot could be loaded, which leaves the error row with its refresh button as the way
    // on.
    if (c.loading()) {
        auto *progress = new platform::CircularProgress(28);
        progress->setObjectName(QStringLiteral("moveLoading"));
        col->addWidget(progress, 0, Qt::AlignHCenter);
    } else if (c.planner()) {
        col->addWidget(buildSteps());
    }
    col->addStretch(1);

    // The old body is removed and hidden at once because deleteLater frees it only when control is
    // back in the event loop; until then it would show along with the new one.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_column->addWidget(body);

    if (m_footerBody) {
        m_footerColumn->removeWidget(m_footerBody);
        m_footerBody->hide();
        m_footerBody->deleteLater();
    }
    // The save row belongs to step 2 only. With a snapshot loaded but the employees not yet
    // confirmed this is null, and the footer disappears with its frame.
    m_footerBody = !c.loading() && c.planner() && c.employeesConfirmed() ? buildSaveRow() : nullptr;
    if (m_footerBody) m_footerColumn->addWidget(m_footerBody);
    m_footer->setVisible(m_footerBody != nullptr);

    // The focus is given only after the new calendar sits in the page. If this rebuild made none,
    // as while the day loads, the wish stays set and the next rebuild with a calendar fulfils it.
    if (m_calendar && m_calendarFocusWanted) {
        m_calendar->setFocus(Qt::OtherFocusReason);
        m_calendarFocusWanted = false;
    }
    // Sent last, when body, footer and focus are all in place.
    emit rebuilt();
}

// Returns one card holding either step 1 or step 2. Call it only while the controller holds a
// planner, because the optional is dereferenced without a check. Step 1 returns early, so
// everything after that branch is step 2.
QWidget *ReservationMovePage::buildSteps() {
    ReservationMoveController &c = *m_controller;
    QPointer<ReservationMovePage> self(this);
    QFrame *steps = card();
    steps->setObjectName(QStringLiteral("moveSteps"));
    auto *col = new QVBoxLayout(steps);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(10);
    col->addWidget(label(QStringLiteral("moveStepTitle"),
                         c.employeesConfirmed() ? QStringLiteral("2. Izaberite dan i slobodan termin")
                                                : QStringLiteral("1. Izaberite radnika"),
                         QStringLiteral("dialogTitleSemibold"), QStringLiteral("onSurface")));

    if (!c.employeesConfirmed()) {
        const QStringList ids = c.planner()->employeeIds();
        if (ids.size() >= 2)
            col->addWidget(
                label(QStringLiteral("moveMultiNote"),
                      QString::fromUtf8("Rezervacija uključuje više radnika. Izaberite radnika za svaki dio; "
                                        "trajanje i redoslijed segmenata ostaju isti."),
                      QStringLiteral("bodyText"), QStringLiteral("onSurfaceVariant")));
        for (int i = 0; i < ids.size(); ++i) {
            // Copied because the click handler below keeps it after the list of ids is gone.
            const QString id = ids[i];
            col->addWidget(
                label(QStringLiteral("moveEmployeeLabel_%1").arg(i),
                      ids.size() == 1 ? QStringLiteral("Radnik") : QStringLiteral("Zamjena za ") + c.oldName(id),
                      QStringLiteral("note"), QStringLiteral("onSurfaceVariant")));
            auto *combo = new QComboBox;
            combo->setObjectName(QStringLiteral("moveEmployee_%1").arg(i));
            const std::optional<QString> chosen = c.assignmentFor(id);
            for (const booking::Employee &e : c.planner()->eligibleEmployees(id)) combo->addItem(e.name, e.id);
            // With nobody chosen, or with a chosen id that is not among the eligible employees,
            // the index is -1 and the box shows no selection instead of silently offering its
            // first entry.
            combo->setCurrentIndex(chosen ? combo->findData(*chosen) : -1);
            combo->setEnabled(!c.saving());
            platform::WheelToPage::install(combo);
            // The activated signal comes only from the user's own choice, so filling the box and
            // setting its index never write back to the controller. The id travels as item data,
            // which keeps two employees with the same name apart.
            connect(combo, &QComboBox::activated, this, [self, combo, id](int index) {
                if (!self || index < 0) return;
                self->m_controller->setAssignment(id, combo->itemData(index).toString());
            });
            col->addWidget(combo);
        }
        QPushButton *next = button(QStringLiteral("moveContinue"), QStringLiteral("Nastavi na kalendar"),
                                   QStringLiteral("arrow_forward"));
        // Read once while building: a choice that completes the assignments enables the button
        // through the rebuild that follows it.
        next->setEnabled(c.canContinue() && !c.saving());
        connect(next, &QPushButton::clicked, this, [self] {
            if (self) self->m_controller->confirmEmployees();
        });
        col->addWidget(next, 0, Qt::AlignLeft);
        return steps;
    }

    QPushButton *change = button(QStringLiteral("moveChangeEmployee"), QStringLiteral("Promijeni radnika"),
                                 QStringLiteral("person"), "outlined");
    change->setEnabled(!c.saving());
    connect(change, &QPushButton::clicked, this, [self] {
        if (self) self->m_controller->backToEmployees();
    });
    col->addWidget(change, 0, Qt::AlignLeft);

    auto *calendarWidget = new QCalendarWidget;
    calendarWidget->setObjectName(QStringLiteral("moveCalendar"));
    const QDate today = QDate::currentDate();
    calendarWidget->setMinimumDate(today);
    // The range runs from today to the end of the fifth year ahead: in 2030 the last day offered
    // is 31 December 2035.
    calendarWidget->setMaximumDate(QDate(today.year() + 5, 12, 31));
    // A reservation whose day has passed lies outside the range, so today is marked in its place.
    calendarWidget->setSelectedDate(c.day() < today ? today : c.day());
    calendarWidget->setLocale(QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina));
    calendarWidget->setFirstDayOfWeek(Qt::Monday);
    calendarWidget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendarWidget->setEnabled(!c.saving());
    // Clicked is sent for the user's mouse only, not for the date set above. Listening to the
    // selection instead could make a rebuild pick a day, load it and rebuild again.
    connect(calendarWidget, &QCalendarWidget::clicked, this, [self](const QDate &day) {
        if (self) self->m_controller->pickDay(day);
    });
    platform::WheelToPage::install(calendarWidget);
    // Remembered so that the rebuild can return the focus to it and the next one can tell whether
    // it had it.
    m_calendar = calendarWidget;
    col->addWidget(calendarWidget);

    if (c.options().isEmpty()) {
        col->addWidget(
            label(QStringLiteral("moveNoOptions"),
                  QStringLiteral("Nema slobodnog termina za cijelu rezervaciju. Izaberite drugi dan ili radnika."),
                  QStringLiteral("bodyText"), QStringLiteral("onSurfaceVariant")));
    } else {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("moveOptions"));
        auto *grid = new QGridLayout(chips);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(8);
        constexpr int kPerRow = 5;
        for (int i = 0; i < c.options().size(); ++i) {
            const booking::ReservationMovePlan &plan = c.options()[i];
            // The plan has no end of its own here; it is read from the reservation data, as a
            // timestamp or a date-time. A chip reads "10:00–10:45", or just "10:00–" when the end
            // cannot be read.
            const auto end = booking::timestampOrDateTime(plan.reservationData.value(QStringLiteral("endAt")));
            auto *chip = new QPushButton(fmtHm(plan.start) + QString::fromUtf8("–") + (end ? fmtHm(*end) : QString()));
            chip->setObjectName(QStringLiteral("moveOption_%1").arg(i));
            chip->setCheckable(true);
            // A click toggles a checkable button by itself; the chip's state is set from the
            // controller's index at each rebuild, so one chip at most is drawn as chosen.
            chip->setChecked(i == c.selectedIndex());
            chip->setProperty("zdVariant", i == c.selectedIndex() ? QString() : QStringLiteral("outlined"));
            chip->setEnabled(!c.saving());
            // The handler keeps the index, not the plan: a reference into the list of options
            // would dangle once a load replaces it.
            connect(chip, &QPushButton::clicked, this, [self, i] {
                if (self) self->m_controller->select(i);
            });
            // Fills rows of five from the left: option 7 goes to row 1, column 2, both counted
            // from 0.
            grid->addWidget(chip, i / kPerRow, i % kPerRow);
        }
        col->addWidget(chips);
    }

    // Null while no start is chosen, and then the summary is left out.
    if (const booking::ReservationMovePlan *plan = c.selected()) {
        col->addWidget(label(QStringLiteral("moveNewTerm"), c.newTermLine(), QStringLiteral("cardTitleSemibold"),
                             QStringLiteral("onSurface")));
        col->addWidget(label(QStringLiteral("moveChosenEmployees"), c.chosenEmployeesLine(), QStringLiteral("bodyText"),
                             QStringLiteral("onSurfaceVariant")));
        // A missing plan, or a value that is not a list, counts as empty and gives no preview.
        const QVariantList equipment =
            base::asList(plan->reservationData.value(QStringLiteral("equipmentPlan"))).value_or(QVariantList());
        if (!equipment.isEmpty()) col->addWidget(new detail::MoveEquipmentPlanPreview(plan->start, equipment));
    }

    return steps;
}

// The row has two looks: ready, with an icon and enabled only if a start is chosen, and saving,
// with a changed text, no icon, a small ring and the button disabled.
QWidget *ReservationMovePage::buildSaveRow() {
    const ReservationMoveController &c = *m_controller;
    QPointer<ReservationMovePage> self(this);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("moveSaveRow"));
    auto *saveRow = new QHBoxLayout(row);
    saveRow->setContentsMargins(0, 0, 0, 0);
    QPushButton *save = button(QStringLiteral("moveSave"),
                               c.saving() ? QString::fromUtf8("Premještanje…") : QStringLiteral("Potvrdi premještanje"),
                               c.saving() ? QString() : QStringLiteral("event"));
    save->setEnabled(c.canSave());
    connect(save, &QPushButton::clicked, this, [self] {
        if (self) self->save();
    });
    saveRow->addWidget(save);
    if (c.saving()) {
        auto *progress = new platform::CircularProgress(16);
        progress->setObjectName(QStringLiteral("moveSaving"));
        saveRow->addWidget(progress);
    }
    saveRow->addStretch(1);
    return row;
}

// The page can be gone by the time the server answers, so after the wait it is reached only
// through the guarded pointer. When the move failed the page stays open, and the controller's
// error text appears with the next rebuild.
QCoro::Task<> ReservationMovePage::save() {
    QPointer<ReservationMovePage> self(this);
    const bool moved = co_await m_controller->save();
    if (self && moved) platform::Navigator::popPageOf(self, true);
}

}  // namespace calendar
