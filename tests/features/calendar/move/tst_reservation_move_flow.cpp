// The move page over the real backend, opened from the reservation details page: the two steps,
// the starts the planner offers for the chosen day and employees, the move the server stores,
// leaving without a move, and a reservation that is gone or no longer active; with pictures of
// both steps in light and dark.

#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/details/reservation_details_page.h"
#include "features/calendar/move/reservation_move_controller.h"
#include "features/calendar/move/reservation_move_flow.h"
#include "features/calendar/move/reservation_move_page.h"
#include "platform/docs/model/value.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "shared/booking/stored_value.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace calendar;
using namespace testsupport;

namespace {

// Drives the move page as a user would and checks both what it shows and what ends up stored. Each
// test seeds its data through MoveBackend, then builds a Shown, whose navigator holds the details
// page, and gets the move page from openMove. In step 2 chipsFor picks the day and returns the
// offered starts, and chip finds one of them by its label. Loading and saving finish some time
// after the click that starts them, so the helpers wait for the controller and the redraw before
// anything is read. Stored results are read back with MoveBackend::fields, not from the page.
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBusiness = QStringLiteral("alpha");

// Fixes the stored type to a 64-bit integer; a bare literal would make an int variant. The
// employee colour 0xFF1976D2 would not even fit a signed 32-bit int.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
QString path(const QString &id) { return kAlpha + "/reservations_slots/" + id; }
// The same text names the day's used_slots document and forms the middle part of the slot keys, so
// the two must keep one format.
QString dayId(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The day the reservations are on: far enough ahead that every start of it lies in the future.
QDate moveDay() { return QDate::currentDate().addDays(20); }

// The seven weekdays get the same 09:00 to 17:00 shift, so the tests do not depend on which
// weekday moveDay falls on. The override for "s1" matches the service id that seedReservation
// writes.
QVariantMap employee(const QString &name, bool active = true) {
    QVariantMap day{
        {"enabled", true}, {"periodMin", i64(30)}, {"shift", QVariantMap{{"startHm", "09:00"}, {"endHm", "17:00"}}}};
    QVariantMap days;
    for (const char *d : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"}) days.insert(d, day);
    return {{"displayName", name},
            {"color", i64(0xFF1976D2)},
            {"isActive", active},
            {"availability", QVariantMap{{"days", days}}},
            {"serviceOverrides", QVariantMap{{"s1", QVariantMap{{"enabled", true}}}}}};
}

// The salon with Ana and Ben; Ana's R1 from 10:00 to 11:00 and R2 from 13:00 to 14:00 on the
// move day, with their keys and locks as the calendar leaves them.
class MoveBackend {
public:
    // The data is seeded before the context is created and signed in. A QVERIFY that fails here
    // records the failure and returns from the constructor; it does not end the test function that
    // is building the object.
    MoveBackend() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        m_cloud->seed(
            kAlpha + "/employees/list",
            {{"emps", QVariantMap{{"A", employee("Ana")}, {"B", employee("Ben")}, {"C", employee("Cvijeta")}}}});
        seedReservation("R1", "confirmed", QTime(10, 0));
        seedReservation("R2", "confirmed", QTime(13, 0));
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    // The context was built on the cloud, so it has to go first.
    ~MoveBackend() {
        m_ctx.reset();
        m_cloud.reset();
    }
    // Writes a one-hour reservation for Ana and marks the hour as used in the day's used_slots
    // document. A start of 10:00 gives the keys "A|<day>|10:00" and "A|<day>|10:30" and a lock
    // from minute 600 to 660. Values in `extra` change the reservation document alone: the keys
    // and the lock stay those of Ana's full hour, even when `extra` names other employees.
    void seedReservation(const QString &id, const QString &status, const QTime &start, const QVariantMap &extra = {}) {
        const QDate day = moveDay();
        const QDateTime from(day, start), to = from.addSecs(3600);
        const QVariantList keys{"A|" + dayId(day) + "|" + start.toString("HH:mm"),
                                "A|" + dayId(day) + "|" + start.addSecs(1800).toString("HH:mm")};
        m_cloud->seed(
            path(id),
            {{"reservationId", id},
             {"status", status},
             {"employeeId", "A"},
             {"employeeName", "Ana"},
             {"startAt", ts(from)},
             {"endAt", ts(to)},
             {"dateYmd", dayId(day)},
             {"usedSlotsDocId", dayId(day)},
             {"citySlug", "banja_luka"},
             {"businessId", kBusiness},
             {"clientName", QString::fromUtf8("Amra Hodžić")},
             {"usedSlotKeys", keys},
             {"snapMinutes", i64(30)},
             {"services", QVariantList{QVariantMap{
                              {"id", "s1"}, {"name", QString::fromUtf8("Šišanje")}, {"durationMin", i64(60)}}}}});
        // The document just written is read back, the fields in `extra` replace those of the same
        // name or are added, and the whole is seeded again.
        if (!extra.isEmpty()) {
            QVariantMap data = m_cloud->read(path(id))->fields;
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) data.insert(it.key(), it.value());
            m_cloud->seed(path(id), data);
        }
        // The day's document is shared by its reservations, so the new keys and lock are added to
        // what is already there. Writing a fresh document for R2 would drop R1's entries. The
        // first reservation of the day finds no document and starts from an empty map.
        const auto stored = m_cloud->read(kAlpha + "/used_slots/" + dayId(day));
        QVariantMap used = stored ? stored->fields : QVariantMap();
        QVariantMap keyMap = used.value("keys").toMap(), locks = used.value("l").toMap();
        for (const QVariant &k : keys) keyMap.insert(k.toString(), true);
        // Locks count in minutes from midnight: 13:00 becomes 780 and the lock runs to 840.
        const int s = start.hour() * 60 + start.minute();
        const booking::UsedSlotEmployeeLock lock{
            booking::UsedSlotLockId::of(id, "A", s, s + 60), id, "A", dayId(day), s, s + 60};
        locks.insert(lock.lockId, lock.toMap());
        used.insert("keys", keyMap);
        used.insert("l", locks);
        m_cloud->seed(kAlpha + "/used_slots/" + dayId(day), used);
    }
    TestCloud &cloud() { return *m_cloud; }
    core::AppContext &context() { return m_ctx->context(); }
    // A document that does not exist reads as an empty map, so a check on one of its fields fails
    // as a comparison instead of dereferencing nothing.
    QVariantMap fields(const QString &p) {
        const auto d = m_cloud->read(p);
        return d ? d->fields : QVariantMap();
    }

private:
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<TestContext> m_ctx;
};

// A window whose navigator holds the details page of `docId`.
struct Shown {
    // Refers into the MoveBackend, which must therefore outlive this object. The tests declare the
    // backend first, so it is destroyed last.
    core::AppContext &context;
    QWidget window;
    platform::Navigator *navigator = nullptr;
    // Becomes null if the navigator's page is deleted, so a comparison with the top page cannot
    // use a dangling pointer.
    QPointer<ReservationDetailsPage> details;
    Shown(MoveBackend &b, const QString &docId) : context(b.context()) {
        window.resize(820, 1150);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new platform::Navigator(QStringLiteral("test"));
        layout->addWidget(navigator);
        // An empty page goes in first, so the details page is not the bottom one of the navigator.
        navigator->push(new QWidget);
        details =
            new ReservationDetailsPage(b.context(), base::BusinessPath::fromCityCollection(kCity, kBusiness), docId);
        navigator->push(details);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The destructor body runs before the members are destroyed, so overlays are dismissed while
    // the window still exists.
    ~Shown() { platform::ModalOverlay::dismissAll(); }

    // Opens the move page from the details page's card (or, for a reservation the page does not
    // hold, through the flow itself).
    ReservationMovePage *openMove(const QString &docId = {}) {
        // Without an id the user's way is taken, a click on the card once the details page shows
        // it. With an id the flow is started directly from the details page, which still shows its
        // own reservation; that is how R3, R9 and "../R1" are opened over R1.
        if (docId.isEmpty()) {
            QWidget *card = waitForWidget<QWidget>("detailsMoveCard", details, 10000);
            if (!card || !click(card)) return nullptr;
        } else {
            showReservationMoveFlow(details, kAlpha, docId);
        }
        ReservationMovePage *page = nullptr;
        // The cast gives null while another page is on top, so this polls until the move page has
        // been pushed. If that does not happen in time the result stays null, which the callers
        // check with QVERIFY.
        waitFor([&] { return (page = qobject_cast<ReservationMovePage *>(navigator->topPage())) != nullptr; });
        if (page) waitFor([page] { return !page->controller().loading(); }, 10000);
        settled();
        return page;
    }
    // What the last action started has come back, and the page has shown it.
    bool settled() { return settle(context.firestore(), &context.auth()); }
    // Waits for a snackbar to appear and gives an empty string if none does. A test that expects
    // none sits through the whole timeout, so it passes a short one.
    QString snack(int timeoutMs = 10000) {
        platform::Snackbar *s = nullptr;
        waitFor([&] { return (s = platform::Snackbar::current(&window)) != nullptr; }, timeoutMs);
        return s ? s->text() : QString();
    }
};

// A missing label and an empty one both give an empty string. Waiting for a text to become
// non-empty therefore also covers a label that has yet to be created.
QString text(QWidget *root, const QString &name) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QString();
}

// Step 2 for the day: the chips as shown.
QStringList chipsFor(ReservationMovePage *page) {
    auto *calendarWidget = waitForWidget<QCalendarWidget>("moveCalendar", page);
    if (!calendarWidget) return {};
    // The signal is emitted directly instead of clicking a cell, so it does not matter which month
    // is shown, and the calendar receives no mouse press.
    emit calendarWidget->clicked(moveDay());
    // Not loading is also true before a load has begun, so the controller's day is checked as
    // well.
    waitFor([page] { return !page->controller().loading() && page->controller().day() == moveDay(); }, 10000);
    processQueued();  // the page redraws after the load
    // Either the options or the note that there are none must be on the page. Without this wait, a
    // page not yet redrawn would look like a day with no free start.
    waitFor([page] { return findWidget("moveOptions", page) || findWidget("moveNoOptions", page); });
    QStringList out;
    // The buttons are numbered from 0 without gaps, so the first number that is not found ends the
    // list.
    for (int i = 0;; ++i) {
        auto *chip = findWidget<QPushButton>(QStringLiteral("moveOption_%1").arg(i), page);
        if (!chip) break;
        out << chip->text();
    }
    return out;
}

// Gives null when no button carries the label, which failedSaveReloadsFirst uses to show that a
// start is no longer offered.
QPushButton *chip(ReservationMovePage *page, const QString &label) {
    for (int i = 0;; ++i) {
        auto *c = findWidget<QPushButton>(QStringLiteral("moveOption_%1").arg(i), page);
        if (!c) return nullptr;
        if (c->text() == label) return c;
    }
}

// The centre of `day`'s cell in the month shown; days of the months around it repeat small
// numbers at the bottom and large ones at the top.
QPoint cellOf(QCalendarWidget *calendarWidget, const QDate &day, QWidget **viewport) {
    auto *view = calendarWidget->findChild<QTableView *>();
    // Without a table view the caller's pointer is left as it was, so a caller that set it to
    // nullptr can tell. The point returned is in this viewport's coordinates and has to be used
    // with it.
    if (!view) return {};
    *viewport = view->viewport();
    const QAbstractItemModel *model = view->model();
    const QString number = QString::number(day.day());
    // The days before the 1st fill at most a week, so even after a 28-day month they begin at 22.
    // A number up to 21 is thus met first in the right month when searching from the top. For the
    // 25th the top row may hold last month's 25, while from the bottom this month's is found
    // first.
    const bool fromTop = day.day() <= 21;
    for (int i = 0; i < model->rowCount(); ++i) {
        const int row = fromTop ? i : model->rowCount() - 1 - i;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index).toString() == number) return view->visualRect(index).center();
        }
    }
    return {};
}

// A notch of the mouse wheel, downwards, over `point` of `target`.
void wheelDown(QWidget *target, const QPoint &point) {
    // An angle delta of 120 is one notch, and the minus sign turns it downwards. sendEvent
    // delivers the event before it returns, so the scroll position and month can be read straight
    // after.
    QWheelEvent event(point, target->mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

const QString kDash = QString::fromUtf8("–");
// Builds a chip's label, such as 10:00–11:00, with an en dash and no spaces. Labels are compared
// as whole strings, so a plain hyphen would not match.
QString range(const QString &from, const QString &to) { return from + kDash + to; }

}  // namespace

class TestReservationMoveFlow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, also after a failure, so
    // overlays and the dark theme do not carry over into the next one.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        core::applyAppTheme(false);
    }

    void movesToAnotherStart_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void movesToAnotherStart() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        MoveBackend b;
        Shown s(b, "R1");
        ReservationMovePage *page = s.openMove();
        QVERIFY(page);
        QCOMPARE(text(page, "moveTitle"), QString::fromUtf8("Amra Hodžić"));
        QCOMPARE(text(page, "moveCurrentTerm"),
                 "Trenutni termin: " + ReservationMoveController::displayDate(moveDay()) + QString::fromUtf8(" · ") +
                     range("10:00", "11:00"));
        QCOMPARE(text(page, "moveDuration"), QString("Trajanje: 60 min"));
        QCOMPARE(text(page, "moveStepTitle"), QString("1. Izaberite radnika"));
        QCOMPARE(text(page, "moveEmployeeLabel_0"), QString("Radnik"));
        auto *combo = findWidget<QComboBox>("moveEmployee_0", page);
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QString("Ana"));  // she keeps her part by default
        QVERIFY(findWidget<QPushButton>("moveContinue", page)->isEnabled());
        QVERIFY(!savePicture(&s.window, dark ? "move_step1_dark" : "move_step1_light").isEmpty());

        QVERIFY(click(findWidget<QPushButton>("moveContinue", page)));
        QVERIFY(waitFor([&] { return text(page, "moveStepTitle") == "2. Izaberite dan i slobodan termin"; }));
        const QStringList chips = chipsFor(page);
        // Terms that only touch do not collide: 09:00 to 10:00 ends as R1 begins, and 14:00 to
        // 15:00 begins as R2 ends.
        QVERIFY(chips.contains(range("09:00", "10:00")));
        QVERIFY(chips.contains(range("14:00", "15:00")));
        // Her own time with her is no move; R2 holds 13:00 and anything that reaches into it.
        for (const QString &taken : {range("10:00", "11:00"), range("12:30", "13:30"), range("13:00", "14:00")})
            QVERIFY2(!chips.contains(taken), qPrintable(taken));
        QVERIFY(!findWidget<QPushButton>("moveSave", page)->isEnabled());
        QVERIFY(click(chip(page, range("14:00", "15:00"))));
        QVERIFY(waitFor([&] { return !text(page, "moveNewTerm").isEmpty(); }));
        QCOMPARE(text(page, "moveNewTerm"),
                 "Novi termin: " + ReservationMoveController::displayDate(moveDay()) + " u 14:00");
        QCOMPARE(text(page, "moveChosenEmployees"), QString("Ana"));
        QVERIFY(!savePicture(&s.window, dark ? "move_step2_dark" : "move_step2_light").isEmpty());

        QVERIFY(click(findWidget<QPushButton>("moveSave", page)));
        QCOMPARE(s.snack(), QString("Rezervacija je uspješno premještena."));
        QCOMPARE(s.navigator->topPage(), s.details.data());
        const QVariantMap r1 = b.fields(path("R1"));
        // Read from the backend, so this checks the stored move and not the page's own idea of it.
        // The end moves along with the start, keeping the 60 minutes.
        QCOMPARE(booking::timestampOrDateTime(r1.value("startAt")), std::optional(QDateTime(moveDay(), QTime(14, 0))));
        QCOMPARE(booking::timestampOrDateTime(r1.value("endAt")), std::optional(QDateTime(moveDay(), QTime(15, 0))));
        QCOMPARE(r1.value("employeeId").toString(), QString("A"));
    }

    // At the window's first size: the wheel over the calendar scrolls the page until the user
    // clicks into the calendar, and the confirm button is in sight once a start is picked.
    void wheelAndConfirmAtFirstSize() {
        MoveBackend b;
        Shown s(b, "R1");
        s.window.resize(kWindowFirstSize);
        // Keyboard focus needs an active window, and the focus check further down relies on it.
        s.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        ReservationMovePage *page = s.openMove();
        QVERIFY(page);
        QVERIFY(click(findWidget<QPushButton>("moveContinue", page)));
        QVERIFY(chipsFor(page).contains(range("14:00", "15:00")));
        QVERIFY(s.settled());
        QScrollBar *bar = findWidget<QScrollArea>("moveScroll", page)->verticalScrollBar();
        // Were everything in view, the wheel would have nothing to scroll and the checks below
        // would prove nothing.
        QVERIFY(bar->maximum() > 0);  // the page is taller than the window
        bar->setValue(0);

        auto *calendarWidget = findWidget<QCalendarWidget>("moveCalendar", page);
        const int month = calendarWidget->monthShown();
        QWidget *cells = nullptr;
        const QPoint cell = cellOf(calendarWidget, moveDay(), &cells);
        QVERIFY(cells);
        // The calendar has had no mouse click so far, because chipsFor only emitted its signal.
        // The notch must therefore move the page and leave the month alone.
        wheelDown(cells, cell);
        QVERIFY(bar->value() > 0);
        QCOMPARE(calendarWidget->monthShown(), month);

        // Clicked into (the day is loaded again and the calendar made anew), it takes the wheel.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cell);
        QVERIFY(waitFor([&] { return !page->controller().loading(); }, 10000));
        QVERIFY(s.settled());
        processQueued();
        // The earlier calendar and its viewport have been replaced, so both are looked up again
        // before they are used.
        calendarWidget = waitForWidget<QCalendarWidget>("moveCalendar", page);
        QVERIFY(calendarWidget);
        QVERIFY(calendarWidget->isAncestorOf(QApplication::focusWidget()));
        const int scrolled = bar->value();
        cells = calendarWidget->findChild<QTableView *>()->viewport();
        wheelDown(cells, cells->rect().center());
        // The remainder lets the year wrap: from December, 12, the next month is 13 % 12 = 1,
        // which is January. From November both sides are 0.
        QCOMPARE(calendarWidget->monthShown() % 12, (month + 1) % 12);
        QCOMPARE(bar->value(), scrolled);

        QVERIFY(click(chip(page, range("14:00", "15:00"))));
        QVERIFY(waitFor([&] { return !text(page, "moveNewTerm").isEmpty(); }));
        auto *save = findWidget<QPushButton>("moveSave", page);
        QVERIFY(save && save->isEnabled());
        QVERIFY(shownWhole(save));
        // The button's rectangle is mapped into window coordinates, so this fails if any edge of
        // it lies outside the window.
        QVERIFY(s.window.rect().contains(QRect(save->mapTo(&s.window, QPoint(0, 0)), save->size())));
    }

    void movesToAnotherEmployee() {
        MoveBackend b;
        Shown s(b, "R1");
        ReservationMovePage *page = s.openMove();
        QVERIFY(page);
        auto *combo = findWidget<QComboBox>("moveEmployee_0", page);
        QVERIFY(combo);
        const int ben = combo->findData("B");
        QVERIFY(ben >= 0);
        combo->setCurrentIndex(ben);
        // QComboBox emits activated for a choice made by the user, not for setCurrentIndex, so the
        // test emits it itself.
        emit combo->activated(ben);
        QVERIFY(click(waitForWidget<QPushButton>("moveContinue", page)));
        // The same start is a move once someone else takes it.
        const QStringList chips = chipsFor(page);
        QVERIFY(chips.contains(range("10:00", "11:00")));
        QVERIFY(chips.contains(range("13:00", "14:00")));  // Ben is free while Ana works R2
        QVERIFY(click(chip(page, range("10:00", "11:00"))));
        QVERIFY(waitFor([&] { return text(page, "moveChosenEmployees") == "Ben"; }));
        QVERIFY(click(findWidget<QPushButton>("moveSave", page)));
        QCOMPARE(s.snack(), QString("Rezervacija je uspješno premještena."));
        const QVariantMap r1 = b.fields(path("R1"));
        QCOMPARE(r1.value("employeeId").toString(), QString("B"));
        QCOMPARE(r1.value("employeeName").toString(), QString("Ben"));
        QCOMPARE(booking::timestampOrDateTime(r1.value("startAt")), std::optional(QDateTime(moveDay(), QTime(10, 0))));
        const auto locks =
            booking::UsedSlotMonthData::fromStoredMap(b.fields(kAlpha + "/used_slots/" + dayId(moveDay())))
                .employeeLocks;
        // Each lock is written as reservation:employee:start minute, so 13:00 is 780 and 10:00 is
        // 600. The whole list is compared, order included, so a lock of R1 left behind for Ana
        // would fail the test as surely as a missing one for Ben.
        QStringList held;
        for (const auto &l : locks) held << l.reservationId + ":" + l.employeeId + ":" + QString::number(l.startMinute);
        QCOMPARE(held, (QStringList{"R2:A:780", "R1:B:600"}));
    }

    void backLeavesWithoutAMove() {
        MoveBackend b;
        Shown s(b, "R1");
        // Taken before the move page opens; the whole document is compared at the end, so a change
        // to any field would show.
        const QVariantMap before = b.fields(path("R1"));
        ReservationMovePage *page = s.openMove();
        QVERIFY(page);
        QVERIFY(click(findWidget<QPushButton>("moveContinue", page)));
        chipsFor(page);
        QVERIFY(click(chip(page, range("14:00", "15:00"))));
        QVERIFY(click(findWidget<QToolButton>("moveBack", page)));
        QVERIFY(waitFor([&] { return s.navigator->topPage() == s.details.data(); }));
        QCOMPARE(s.snack(300), QString());
        QCOMPARE(b.fields(path("R1")), before);
    }

    // The server refuses a start another desk took meanwhile: the page reloads first, then says
    // why, and the taken start is gone.
    void failedSaveReloadsFirst() {
        MoveBackend b;
        Shown s(b, "R1");
        ReservationMovePage *page = s.openMove();
        QVERIFY(page);
        QVERIFY(click(findWidget<QPushButton>("moveContinue", page)));
        QVERIFY(chipsFor(page).contains(range("14:00", "15:00")));
        QVERIFY(click(chip(page, range("14:00", "15:00"))));
        // Seeded after the page has loaded its starts and 14:00 is picked. R4's lock, minutes 840
        // to 900, covers just the hour about to be saved, so the conflict appears at the save.
        b.seedReservation("R4", "confirmed", QTime(14, 0));
        QVERIFY(waitFor([&] { return findWidget<QPushButton>("moveSave", page)->isEnabled(); }));
        QVERIFY(click(findWidget<QPushButton>("moveSave", page)));
        // Before the save begins, saving() is false too, so the wait also asks for an error.
        QVERIFY(waitFor([&] { return !page->controller().saving() && page->controller().error(); }, 10000));
        QVERIFY(s.settled());
        QCOMPARE(text(page, "moveError"),
                 QString::fromUtf8(
                     "Serverska izmjena nije uspjela: Exception: Termin je u međuvremenu zauzet. Izaberite drugi."));
        QCOMPARE(s.navigator->topPage(), page);
        QCOMPARE(text(page, "moveStepTitle"), QString("2. Izaberite dan i slobodan termin"));
        QVERIFY(!chip(page, range("14:00", "15:00")));
        QVERIFY(!findWidget<QPushButton>("moveSave", page)->isEnabled());
        // The refused save must leave R1 at its old start.
        QCOMPARE(booking::timestampOrDateTime(b.fields(path("R1")).value("startAt")),
                 std::optional(QDateTime(moveDay(), QTime(10, 0))));
    }

    // A reload that finds the reservation changed starts over with the defaults and says so.
    void changedReservationStartsOver() {
        MoveBackend b;
        Shown s(b, "R1");
        ReservationMovePage *page = s.openMove();
        QVERIFY(page);
        // Ben is chosen so that the reset can be seen: with Ana still selected, a page that kept
        // the old choice would look the same as one that started over.
        auto *combo = findWidget<QComboBox>("moveEmployee_0", page);
        const int ben = combo->findData("B");
        combo->setCurrentIndex(ben);
        emit combo->activated(ben);
        QVERIFY(click(waitForWidget<QPushButton>("moveContinue", page)));
        chipsFor(page);
        // The end moves from 11:00 to 11:30 directly in the backend, which the page learns of
        // through the reload that the repeated choice of the day starts.
        QVariantMap r1 = b.fields(path("R1"));
        r1.insert("endAt", ts(QDateTime(moveDay(), QTime(11, 30))));
        b.cloud().seed(path("R1"), r1);
        emit findWidget<QCalendarWidget>("moveCalendar", page)->clicked(moveDay());
        QVERIFY(waitFor([page] { return !page->controller().loading(); }, 10000));
        QVERIFY(s.settled());
        QCOMPARE(text(page, "moveError"),
                 QString("Rezervacija je izmijenjena. Provjerite novi raspored i ponovo izaberite termin."));
        QCOMPARE(text(page, "moveStepTitle"), QString("1. Izaberite radnika"));
        QCOMPARE(findWidget<QComboBox>("moveEmployee_0", page)->currentText(), QString("Ana"));
        // 10:00 to 11:30 makes 90 minutes. The service's durationMin is still 60, so the length
        // shown follows the reservation's own start and end.
        QCOMPARE(text(page, "moveDuration"), QString("Trajanje: 90 min"));
    }

    void employeesStep_data() {
        QTest::addColumn<QVariantMap>("reservation");  // changes to R3
        QTest::addColumn<bool>("anaActive");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("preset");
        QTest::addColumn<bool>("canContinue");
        QTest::newRow("one employee") << QVariantMap{} << true << QStringList{"Radnik"} << QStringList{"Ana"} << true;
        QTest::newRow("inactive meanwhile")
            << QVariantMap{} << false << QStringList{"Radnik"} << QStringList{""} << false;
        QTest::newRow("no employee") << QVariantMap{{"employeeId", ""}} << true << QStringList{} << QStringList{}
                                     << false;
        // R3 starts at 15:00 and the segment offsets count minutes from there. Three segments of
        // 20 minutes at 0, 20 and 40 run 15:00, 15:20 and 15:40 and fill the hour up to 16:00.
        const QDateTime from(moveDay(), QTime(15, 0));
        const auto segment = [&](const QString &id, int offset, int minutes) {
            return QVariantMap{{"employeeId", id},
                               {"kind", "active"},
                               {"startAt", ts(from.addSecs(offset * 60))},
                               {"endAt", ts(from.addSecs((offset + minutes) * 60))}};
        };
        QTest::newRow("segments of three employees")
            << QVariantMap{{"segmentedservices", true},
                           {"segmentPlan",
                            QVariantList{segment("A", 0, 20), segment("B", 20, 20), segment("C", 40, 20)}}}
            << true << QStringList{"Zamjena za Ana", "Zamjena za Ben", "Zamjena za Cvijeta"}
            << QStringList{"Ana", "Ben", "Cvijeta"} << true;
    }
    void employeesStep() {
        QFETCH(QVariantMap, reservation);
        QFETCH(bool, anaActive);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, preset);
        QFETCH(bool, canContinue);
        MoveBackend b;
        // R3 is pending where R1 is confirmed, so these rows also show that a pending reservation
        // can be opened for a move.
        b.seedReservation("R3", "pending", QTime(15, 0), reservation);
        if (!anaActive)
            b.cloud().seed(kAlpha + "/employees/list",
                           {{"emps", QVariantMap{{"A", employee("Ana", false)}, {"B", employee("Ben")}}}});
        Shown s(b, "R1");
        ReservationMovePage *page = s.openMove("R3");
        QVERIFY(page);
        QStringList shownLabels, shownPreset;
        // Stops at the first number without a combo box. A reservation with no employee has none,
        // so both lists stay empty, as its row expects.
        for (int i = 0; auto *combo = findWidget<QComboBox>(QStringLiteral("moveEmployee_%1").arg(i), page); ++i) {
            shownLabels << text(page, QStringLiteral("moveEmployeeLabel_%1").arg(i));
            shownPreset << combo->currentText();
        }
        QCOMPARE(shownLabels, labels);
        QCOMPARE(shownPreset, preset);
        QCOMPARE(bool(findWidget("moveMultiNote", page)), labels.size() > 1);
        QCOMPARE(findWidget<QPushButton>("moveContinue", page)->isEnabled(), canContinue);
    }

    void reservationNotThere_data() {
        QTest::addColumn<QString>("docId");
        QTest::addColumn<QString>("status");  // R3's, when it is seeded
        QTest::addColumn<QString>("message");
        QTest::newRow("gone") << "R9"
                              << "" << QString::fromUtf8("Rezervacija više ne postoji.");
        QTest::newRow("cancelled meanwhile") << "R3"
                                             << "cancelled" << QString::fromUtf8("Ova rezervacija više nije aktivna.");
        // R1 does exist, so an id that climbs out of the collection must be reported as gone and
        // not lead to any reservation.
        QTest::newRow("a path as id") << "../R1"
                                      << "" << QString::fromUtf8("Rezervacija više ne postoji.");
    }
    void reservationNotThere() {
        QFETCH(QString, docId);
        QFETCH(QString, status);
        QFETCH(QString, message);
        MoveBackend b;
        // An empty status means nothing is seeded, leaving the id without a document. Otherwise
        // the reservation goes to 15:00, clear of R1 and R2.
        if (!status.isEmpty()) b.seedReservation(docId, status, QTime(15, 0));
        Shown s(b, "R1");
        ReservationMovePage *page = s.openMove(docId);
        QVERIFY(page);
        QCOMPARE(text(page, "moveError"), message);
        QVERIFY(findWidget<QPushButton>("moveRefresh", page));
        QVERIFY(!findWidget("moveSteps", page));
    }
};

// Q_OBJECT stands in a .cpp here, so the generated .moc has to be included below, after the class
// it describes.
ZD_REGISTER_TEST(TestReservationMoveFlow)
#include "shared/base/business_path.h"
#include "tst_reservation_move_flow.moc"
