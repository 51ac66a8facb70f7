// The desktop calendar's controller and its screen state on the real backend: the stored
// employee filter, the live blocks and the selection that follows them, other businesses'
// updates, focus requests, a disposed load, day navigation, the scroll to a reservation, a
// dropped segment's move, and the day's figures.

#include "features/calendar/common/owner_backend.h"

#include "features/calendar/common/employees_store.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/day/calendar_header_strip_logic.h"
#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "features/calendar/day/calendar_slots_desktop_shell_state.h"
#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/settings/calendar_view_settings_manager.h"
#include "features/shell/desktop_shell_controller.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

using namespace calendar;
using slottests::OwnerBackend;
using testsupport::await;
using testsupport::waitFor;

namespace {

QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

const QDate kDay(2025, 3, 10);  // a Monday

// A QSet has no fixed order, so its ids are sorted before they are compared with a list.
QStringList sorted(const QSet<QString> &set) {
    QStringList l(set.cbegin(), set.cend());
    std::sort(l.begin(), l.end());
    return l;
}

// Keeps the list's order on purpose: the tests use it to check how employees are sorted, which
// sorted() above would hide.
QStringList ids(const QList<EmployeeMini> &list) {
    QStringList out;
    for (const auto &e : list) out << e.id;
    return out;
}

// A business with employees A ("Ana", order 2), B ("bora", order 1) and C ("Cita", order 1).
struct Calendar {
    Calendar() {
        // The values tell the sort rules apart. A has the first name but the highest order, so
        // sorting by name alone would put it first. B and C tie on order, and as capitals sort
        // before small letters, a case-sensitive comparison would put "Cita" ahead of "bora".
        QVariantMap emps{{"A", QVariantMap{{"displayName", "Ana"}, {"sortOrder", 2}}},
                         {"B", QVariantMap{{"displayName", "bora"}, {"sortOrder", 1}}},
                         {"C", QVariantMap{{"displayName", "Cita"}, {"sortOrder", 1}}}};
        b.cloud().seed(OwnerBackend::kBusinessPath + "/employees/list", {{"emps", emps}});
    }
    // Every controller made here shares this fixture's store, listener and repository, so declare
    // it after the Calendar in a test and it will be destroyed first.
    std::unique_ptr<CalendarSlotsDesktopController> controller() {
        return std::make_unique<CalendarSlotsDesktopController>(OwnerBackend::kBusiness, store, listener, b.repo(),
                                                                platform::SettingsStore::instance());
    }
    // Loads and waits until the listener's data is in.
    bool load(CalendarSlotsDesktopController &c) {
        // The finished task is not enough: loading stays set until the listener has delivered, so
        // the flag is awaited separately. The result is false if that takes too long.
        await(c.load());
        return waitFor([&] { return !c.loading; });
    }
    QString filterKey() const { return CalendarSlotsDesktopController::employeeFilterKey(OwnerBackend::kBusiness); }

    // Must stay the first member: the store and the listener below are initialised from its cloud,
    // and members are built in the order of declaration.
    OwnerBackend b;
    EmployeesStore store{b.cloud().firestore()};
    SlotGlobalListener listener{b.cloud().firestore()};
};

// Builds a block without any backend. The start is in minutes after midnight, so 700 is 11:40 and
// the default 600 is 10:00. It has to stay below 1440, as QTime has no hour 24.
ReservationBlock block(const QString &docId, const QString &employee, const QString &status, int startMin = 600,
                       int minutes = 30, const QDate &day = kDay) {
    ReservationBlock b;
    b.docId = docId;
    b.reservationId = docId;
    b.employeeId = employee;
    b.status = status;
    b.start = QDateTime(day, QTime(startMin / 60, startMin % 60));
    b.end = b.start.addSecs(minutes * 60);
    return b;
}

}  // namespace

class TestDesktopController : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Monday 10 March 2025, 08:00. The expected values of the day navigation, such as the 22
        // days left in March, depend on this date.
        platform::Clock::setNowForTesting([] { return QDateTime(kDay, QTime(8, 0)); });
    }
    void cleanup() { platform::Clock::setNowForTesting({}); }

    void storedFilter_data();
    void storedFilter();
    void lastLaneStaysAndFilterIsStoredSorted();
    void selectionFollowsLiveBlocks_data();
    void selectionFollowsLiveBlocks();
    void otherBusinessIsIgnored();
    void focusRequests();
    void disposedLoadAttachesNothing();
    void employeesFailureStaysTheError();
    void dayNavigation_data();
    void dayNavigation();
    void scrollToReservationIsClamped();
    void droppedSegmentMovesThroughTheRepository();

    void asDouble_data();
    void asDouble();
    void reservationAmount_data();
    void reservationAmount();
    void dayFigures();
    void segmentedBar_data();
    void segmentedBar();
    void amountTexts();

    void dayStripTarget_data();
    void dayStripTarget();
    void headerTexts();
};

// An invalid QVariant stands for a key that was not written at all, which differs from a stored
// empty list. Ids without an employee are dropped, and if none is left the filter falls back to
// every lane.
void TestDesktopController::storedFilter_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing stored: every lane") << QVariant() << QStringList{"A", "B", "C"};
    QTest::newRow("kept ids") << QVariant(QStringList{"A", "C"}) << QStringList{"A", "C"};
    QTest::newRow("some ids gone") << QVariant(QStringList{"A", "gone"}) << QStringList{"A"};
    QTest::newRow("all ids gone: every lane") << QVariant(QStringList{"gone"}) << QStringList{"A", "B", "C"};
}

void TestDesktopController::storedFilter() {
    QFETCH(QVariant, stored);
    QFETCH(QStringList, expected);
    Calendar cal;
    auto &settings = platform::SettingsStore::instance();
    // Written before the controller loads, since the filter is applied while loading.
    if (stored.isValid()) settings.setStringList(cal.filterKey(), stored.toStringList());
    auto c = cal.controller();
    QVERIFY(cal.load(*c));
    QCOMPARE(sorted(c->selectedEmployeeIds), expected);
    // The employee order: sort order, then lower-cased names.
    QCOMPARE(ids(c->employees), (QStringList{"B", "C", "A"}));
    QStringList visible = expected;
    // Puts the expected ids into the employee order by their position in B, C, A: the kept ids A
    // and C are expected as C, A.
    std::sort(visible.begin(), visible.end(), [](const QString &x, const QString &y) {
        const QStringList order{"B", "C", "A"};
        return order.indexOf(x) < order.indexOf(y);
    });
    QCOMPARE(ids(c->visibleEmployees()), visible);
    // The intersection is never written back.
    const std::optional<QStringList> kept =
        stored.isValid() ? std::optional<QStringList>(stored.toStringList()) : std::nullopt;
    // Compares optionals, so in the first row the key must still be absent, and in the "gone" rows
    // the missing ids must still be stored.
    QVERIFY(settings.getStringList(cal.filterKey()) == kept);
}

void TestDesktopController::lastLaneStaysAndFilterIsStoredSorted() {
    Calendar cal;
    auto &settings = platform::SettingsStore::instance();
    settings.setStringList(cal.filterKey(), {"B"});
    auto c = cal.controller();
    QVERIFY(cal.load(*c));
    // Removing the key after loading makes a write visible: if the refused toggle stored the
    // filter, the key would be back.
    settings.remove(cal.filterKey());
    QSignalSpy notified(c.get(), &platform::ChangeNotifier::changed);
    c->toggleEmployee("B");
    QCOMPARE(sorted(c->selectedEmployeeIds), QStringList{"B"});
    // Unticking the last lane is refused without a notification, so listeners do not rebuild for
    // nothing.
    QCOMPARE(notified.count(), 0);
    QVERIFY(!settings.contains(cal.filterKey()));

    // The ids are added in the order B, C, A but stored as A, B, C, so the stored value does not
    // depend on the order of the clicks.
    c->toggleEmployee("C");
    c->toggleEmployee("A");
    QVERIFY(settings.getStringList(cal.filterKey()) == std::optional<QStringList>(QStringList{"A", "B", "C"}));
    c->toggleEmployee("B");
    QVERIFY(settings.getStringList(cal.filterKey()) == std::optional<QStringList>(QStringList{"A", "C"}));
    // One notification for each of the three accepted toggles. The count is taken before
    // selectAllEmployees(), which may add its own.
    QCOMPARE(notified.count(), 3);
    c->selectAllEmployees();
    QVERIFY(settings.getStringList(cal.filterKey()) == std::optional<QStringList>(QStringList{"A", "B", "C"}));
}

// The change is laid over the stored fields of R1. For the cancelled row the employee stays empty,
// as that branch does not compare it.
void TestDesktopController::selectionFollowsLiveBlocks_data() {
    QTest::addColumn<QVariantMap>("change");
    QTest::addColumn<bool>("staysSelected");
    QTest::addColumn<QString>("employee");
    QTest::newRow("moved to another employee and time") << QVariantMap{{"employeeId", "B"},
                                                                       {"startAt", ts(OwnerBackend::at(QTime(11, 0)))},
                                                                       {"endAt", ts(OwnerBackend::at(QTime(11, 30)))}}
                                                        << true << "B";
    QTest::newRow("cancelled") << QVariantMap{{"status", "cancelled"}} << false << "";
}

void TestDesktopController::selectionFollowsLiveBlocks() {
    QFETCH(QVariantMap, change);
    QFETCH(bool, staysSelected);
    QFETCH(QString, employee);
    Calendar cal;
    cal.b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30);
    auto c = cal.controller();
    QVERIFY(cal.load(*c));
    // The reservation can arrive after loading has ended, and first() below needs a list that is
    // not empty.
    QVERIFY(waitFor([&] { return c->reservations.size() == 1; }));
    c->openReservation(c->reservations.first());
    QCOMPARE(c->sideMode, DesktopSideMode::details);

    // Takes all stored fields and overwrites the changed ones, so the document stays a complete
    // reservation.
    QVariantMap fields = *cal.b.fields(cal.b.reservationPath("R1"));
    for (auto it = change.cbegin(); it != change.cend(); ++it) fields.insert(it.key(), it.value());
    cal.b.cloud().seed(cal.b.reservationPath("R1"), fields);
    // If the block still counts, the selection takes over its new lane and time. If it is
    // cancelled, the selection is cleared and the side panel goes back from details to the list.
    if (staysSelected) {
        QVERIFY(waitFor([&] { return c->selectedReservation && c->selectedReservation->employeeId == employee; }));
        QCOMPARE(c->selectedReservation->start.time(), QTime(11, 0));
        QCOMPARE(c->sideMode, DesktopSideMode::details);
    } else {
        QVERIFY(waitFor([&] { return !c->selectedReservation; }));
        QCOMPARE(c->sideMode, DesktopSideMode::list);
    }
}

void TestDesktopController::otherBusinessIsIgnored() {
    Calendar cal;
    cal.b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30);
    auto c = cal.controller();
    QVERIFY(cal.load(*c));
    QVERIFY(waitFor([&] { return c->reservations.size() == 1; }));
    // Taken before the listener is switched over, so the wait below can tell the other business's
    // update from earlier ones.
    const qint64 before = cal.listener.version();
    // The listener is shared, so pointing it at another business is how this controller gets to
    // see foreign updates.
    cal.listener.attach(base::BusinessPath::fromCityCollection(OwnerBackend::kCity, "other"),
                        QDateTime(kDay, QTime(0, 0)));
    // Waits until the other business's data has really been delivered. Without this the two checks
    // below would pass simply because nothing had happened yet.
    QVERIFY(waitFor([&] { return cal.listener.version() > before && !cal.listener.loading(); }));
    QCOMPARE(c->reservations.size(), 1);
    QCOMPARE(c->reservations.first().docId, QStringLiteral("R1"));
}

void TestDesktopController::focusRequests() {
    Calendar cal;
    auto &settings = platform::SettingsStore::instance();
    // Only B is stored, so R9 on A's lane can be shown only if the focus request widens the lanes.
    settings.setStringList(cal.filterKey(), {"B"});
    notifications::OwnerDesktopReservationFocusBus bus;
    shell::DesktopShellController shellController;
    // Switched on beforehand so that the change of business at the end has something to leave.
    shellController.setCalendarFullScreen(true);
    // The services are plain pointers to locals. They are declared before the state, so they are
    // destroyed after it.
    detail::CalendarShellServices services{&cal.listener, &cal.store, &cal.b.repo(), &settings, &bus, &shellController};

    // A request for another business stays on the bus.
    const notifications::OwnerDesktopReservationFocusTarget other{
        base::BusinessPath::fromCityCollection(OwnerBackend::kCity, "other"), "R9", std::nullopt};
    // Put on the bus before the state exists, so the state meets it as the bus's current value
    // when it is initialised.
    bus.emitTarget(other);
    detail::CalendarSlotsDesktopShellState state(services, OwnerBackend::kBusiness);
    state.initState();
    QVERIFY(waitFor([&] { return !state.controller().loading; }));
    // Gives queued handling of the request its chance to run, so that "still on the bus" means it
    // was passed over and not merely delayed.
    QVERIFY(testsupport::processQueued());
    QVERIFY(bus.current.value() == std::optional(other));
    QVERIFY(!state.pendingFocusDocId);

    // Before its blocks exist: the day moves at once and the request waits, then opens as soon
    // as the reservation arrives, on A's lane although the filter holds only B.
    const QDateTime start = OwnerBackend::at(QTime(9, 0)).addDays(2);
    // The request carries a start, which lets the day change before the reservation is known. The
    // next check does not wait, so the change must happen within this call.
    bus.emitTarget({OwnerBackend::kBusiness, "R9", start});
    QCOMPARE(state.controller().selectedDay, start.date());
    QVERIFY(state.pendingFocusDocId == std::optional<QString>("R9"));
    // A waiting request stays on the bus as well. Both the pending id and the bus value are
    // cleared once the reservation has been opened.
    QVERIFY(bus.current.value());
    QVariantMap r{
        {"status", "confirmed"}, {"employeeId", "A"}, {"startAt", ts(start)}, {"endAt", ts(start.addSecs(1800))}};
    cal.b.cloud().seed(cal.b.reservationPath("R9"), r);
    // Seeding the document is the only trigger here: its arrival through the listener completes
    // the waiting request.
    QVERIFY(waitFor([&] { return state.controller().selectedReservation.has_value(); }));
    QCOMPARE(state.controller().selectedReservation->docId, QStringLiteral("R9"));
    QCOMPARE(state.controller().sideMode, DesktopSideMode::details);
    QVERIFY(state.controller().selectedEmployeeIds.contains("A"));
    // A's lane was added for display alone. The owner's stored choice still holds B, so the next
    // start does not inherit the extra lane.
    QVERIFY(settings.getStringList(cal.filterKey()) == std::optional<QStringList>(QStringList{"B"}));
    QVERIFY(!state.pendingFocusDocId);
    QVERIFY(!bus.current.value());

    // A change of business leaves focus mode and full screen and forgets the panel width.
    state.focusMode = true;
    state.userSidePanelWidth = 300;
    // Kept for comparing addresses only. After update() the old controller may be gone, so it must
    // not be dereferenced.
    CalendarSlotsDesktopController *first = &state.controller();
    state.update(base::BusinessPath::fromCityCollection(OwnerBackend::kCity, "b2"));
    QVERIFY(&state.controller() != first);
    QVERIFY(!state.focusMode);
    QVERIFY(!state.userSidePanelWidth);
    QVERIFY(!shellController.calendarFullScreen.value());
    // Lets requests started by either controller finish while the objects they use are still
    // alive.
    QVERIFY(testsupport::waitForRequests(cal.b.cloud().firestore(), nullptr));
}

void TestDesktopController::disposedLoadAttachesNothing() {
    Calendar cal;
    auto c = cal.controller();
    // The task is kept, not awaited: a QCoro task starts running at once and stops at its first
    // suspension, so dispose() arrives in the middle of the load.
    QCoro::Task<> load = c->load();
    c->dispose();
    // The load's requests are allowed to finish and its queued steps to run, since a late answer
    // is exactly what might still attach the listener.
    QVERIFY(testsupport::waitForRequests(cal.b.cloud().firestore(), nullptr));
    QVERIFY(testsupport::processQueued());
    QVERIFY(!c->listeningToGlobal);
    QVERIFY(!cal.listener.business());
    QVERIFY(!cal.listener.isSubscribed());
}

// A refused employees read (nobody signed in on a guarded backend): its text stays the error
// after the live update, and the spinner ends.
void TestDesktopController::employeesFailureStaysTheError() {
    // Uses its own cloud with access rules in force instead of the Calendar fixture, as the
    // employees read has to be refused.
    testsupport::TestCloud cloud(testsupport::TestCloud::Access::Rules);
    platform::AuthClient auth(platform::AuthClientOptions{cloud.baseUrl(), QStringLiteral("key"), {}});
    OwnerReservationsRepo repo(cloud.firestore(), auth);
    EmployeesStore store(cloud.firestore());
    SlotGlobalListener listener(cloud.firestore());
    CalendarSlotsDesktopController c(base::BusinessPath::fromCityCollection("business_sarajevo", "b1"), store, listener,
                                     repo, platform::SettingsStore::instance());
    await(c.load());
    // Loading must end even though the employees could not be read, otherwise the spinner would
    // stay on screen.
    QVERIFY(waitFor([&] { return !c.loading; }));
    QVERIFY(c.error);
    QVERIFY(!c.error->isEmpty());
    QVERIFY(!c.employeesLoaded);
    // The error is checked again once the remaining requests are done, because a later live update
    // must not wipe out the text the owner needs to see.
    QVERIFY(testsupport::waitForRequests(cloud.firestore(), nullptr));
    QVERIFY(c.error);
}

// The strip starts on June 2025 in each row. Choosing a day moves the selection and the focused
// month but leaves the strip on June, so that row expects 30 days although the day is in April.
void TestDesktopController::dayNavigation_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QDate>("arg");
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<QDate>("focused");
    QTest::addColumn<QDate>("strip");
    QTest::addColumn<int>("stripDays");
    // Today is 10 March 2025: the strip of its month runs from today to the 31st.
    QTest::newRow("select a day keeps the strip")
        << "day" << QDate(2025, 4, 3) << QDate(2025, 4, 3) << QDate(2025, 4, 1) << QDate(2025, 6, 1) << 30;
    // The 20th in the argument is ignored: for the current month the selection is today. The strip
    // then holds the 10th to the 31st, 22 days.
    QTest::newRow("current month selects today")
        << "month" << QDate(2025, 3, 20) << kDay << QDate(2025, 3, 1) << QDate(2025, 3, 1) << 22;
    QTest::newRow("later month selects its first day")
        << "month" << QDate(2025, 5, 17) << QDate(2025, 5, 1) << QDate(2025, 5, 1) << QDate(2025, 5, 1) << 31;
    // A past month can be chosen and its first day becomes the selected one, but the strip leaves
    // out days before today, so it is empty.
    QTest::newRow("past month lists no days")
        << "month" << QDate(2025, 1, 9) << QDate(2025, 1, 1) << QDate(2025, 1, 1) << QDate(2025, 1, 1) << 0;
    QTest::newRow("today") << "today" << QDate() << kDay << QDate(2025, 3, 1) << QDate(2025, 3, 1) << 22;
}

void TestDesktopController::dayNavigation() {
    QFETCH(QString, op);
    QFETCH(QDate, arg);
    Calendar cal;
    auto c = cal.controller();
    // Moves the strip to a month that differs from today's, so a row that keeps it can be told
    // from one that resets it. It comes before the spy, so its own notification is not counted.
    c->selectMonth(QDate(2025, 6, 1));
    QSignalSpy notified(c.get(), &platform::ChangeNotifier::changed);
    if (op == "day") c->selectDay(arg);
    else if (op == "month") c->selectMonth(arg);
    else c->goToToday();
    // The selection, the focused month and the strip change together under a single notification,
    // so listeners do not see a half-changed state.
    QCOMPARE(notified.count(), 1);
    QTEST(c->selectedDay, "selected");
    QTEST(c->focusedMonth, "focused");
    QTEST(c->stripMonth, "strip");
    QTEST(int(c->visibleDays().size()), "stripDays");
}

void TestDesktopController::scrollToReservationIsClamped() {
    Calendar cal;
    auto c = cal.controller();
    settings::CalendarViewSettings s;
    // The offsets below follow from these settings: the timeline starts at 08:00, and at 50
    // percent an hour is 36 pixels high.
    s.visibleStartHour = 8;
    s.hourScalePercent = 50;
    c->applyCalendarViewSettings(s);
    QCOMPARE(c->hourHeight, 36.0);
    const ReservationBlock late = block("R1", "A", "confirmed", 20 * 60);
    const ReservationBlock early = block("R2", "A", "confirmed", 7 * 60);
    c->scrollToReservation(late);  // not attached: nothing
    QCOMPARE(c->timelineScrollController.offset(), 0.0);
    c->timelineScrollController.attach();
    // Gives the scroll area a largest offset of 300, the value the late block is limited to.
    c->timelineScrollController.setDimensions(300, 400);
    c->scrollToReservation(block("R3", "A", "confirmed", 10 * 60 + 30));
    QVERIFY(waitFor([&] { return !c->timelineScrollController.isAnimating(); }));
    // 10:30 is two and a half hours after 08:00, and 2.5 times 36 is 90, which lies within the
    // range and is reached exactly.
    QCOMPARE(c->timelineScrollController.offset(), 90.0);
    c->scrollToReservation(late);
    QVERIFY(waitFor([&] { return !c->timelineScrollController.isAnimating(); }));
    // 20:00 would need 12 times 36, or 432, so the offset stops at 300.
    QCOMPARE(c->timelineScrollController.offset(), 300.0);
    // Opening a reservation scrolls to it too. 07:00 lies an hour before the first visible one and
    // would give -36, so the offset stops at 0.
    c->openReservation(early);
    QVERIFY(waitFor([&] { return !c->timelineScrollController.isAnimating(); }));
    QCOMPARE(c->timelineScrollController.offset(), 0.0);
}

void TestDesktopController::droppedSegmentMovesThroughTheRepository() {
    Calendar cal;
    cal.b.cloud().seed(OwnerBackend::kBusinessPath, {{"name", "Salon Ana"}, {"ft", QVariantMap{{"sg", true}}}});
    const QVariant plan = QVariantList{QVariantMap{{"kind", "active"},
                                                   {"employeeId", "A"},
                                                   {"employeeName", "Ana"},
                                                   {"segmentName", "Boja"},
                                                   {"startAt", ts(OwnerBackend::at(QTime(9, 0)))},
                                                   {"endAt", ts(OwnerBackend::at(QTime(9, 30)))}}};
    // The plan, the primary employee and the slot keys all describe A from 09:00 to 09:30, with
    // two quarter-hour keys. Keep them consistent, since moving the segment changes the employee
    // they refer to.
    cal.b.seedReservation(
        "R1", "confirmed", "A", QTime(9, 0), 30,
        {{"segmentedservices", true},
         {"segmentPlan", plan},
         {"primaryEmployeeId", "A"},
         {"usedSlotKeysByEmployee", QVariantMap{{"A", QVariantList{"A|2025-03-10|09:00", "A|2025-03-10|09:15"}}}}});
    auto c = cal.controller();
    QVERIFY(cal.load(*c));
    QVERIFY(waitFor([&] { return c->reservations.size() == 1; }));
    // A copy, so the block handed to the move does not change when live updates replace the list.
    const ReservationBlock segment = c->reservations.first();
    QVERIFY(segment.isSegment);
    const EmployeeMini bora = c->employees.first();
    QCOMPARE(bora.id, QStringLiteral("B"));
    // An empty text means that the move did not fail. The block's new employee is checked
    // separately, because it comes back through the listener.
    QCOMPARE(slottests::failureOf(c->moveReservationSegment(segment, bora)), QString());
    QVERIFY(waitFor([&] { return !c->reservations.isEmpty() && c->reservations.first().employeeId == "B"; }));

    // A block that is not a segment is refused by the repository, with its text.
    cal.b.seedReservation("R2", "confirmed", "A", QTime(11, 0), 30);
    QVERIFY(waitFor([&] { return c->reservations.size() == 2; }));
    ReservationBlock plain;
    for (const auto &b : c->reservations)
        if (b.docId == "R2") plain = b;
    // The message is compared in full, so the controller has to pass on the repository's own text
    // and not replace it.
    QCOMPARE(slottests::failureOf(c->moveReservationSegment(plain, bora)),
             QString::fromUtf8("Bad state: Drag & drop je trenutno podržan samo za segmente."));
}

// Texts are read with a comma as the decimal sign and without their unit, so "45,50 KM" gives
// 45.5. An invalid expected value means that no number could be read, which is not the same as 0.
void TestDesktopController::asDouble_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");  // invalid: absent
    QTest::newRow("integer") << QVariant(qint64(45)) << QVariant(45.0);
    QTest::newRow("double") << QVariant(12.5) << QVariant(12.5);
    QTest::newRow("comma text with unit") << QVariant("45,50 KM") << QVariant(45.5);
    // Once its comma is read as a point, "1.234,50" has two points, so it is rejected and not
    // guessed to be a thousand.
    QTest::newRow("two points") << QVariant("1.234,50") << QVariant();
    QTest::newRow("lone minus") << QVariant("-") << QVariant();
    QTest::newRow("no digits") << QVariant("KM") << QVariant();
    QTest::newRow("negative") << QVariant("-3") << QVariant(-3.0);
    // QVariant itself would turn true into 1, so this row makes sure a flag is not taken for an
    // amount.
    QTest::newRow("bool") << QVariant(true) << QVariant();
    QTest::newRow("missing") << QVariant() << QVariant();
}

void TestDesktopController::asDouble() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const auto v = detail::asDouble(value);
    // Presence is compared first, so a value that is missing cannot pass as 0.
    QCOMPARE(v.has_value(), expected.isValid());
    if (v) QCOMPARE(*v, expected.toDouble());
}

// The total fields are tried one after another and the first positive one wins: in the first row 0
// is skipped, "30" is taken and 99 is not looked at.
void TestDesktopController::reservationAmount_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<double>("expected");
    QTest::newRow("first positive total")
        << QVariantMap{{"totalExpectedAmount", 0}, {"totalPrice", "30"}, {"amount", 99}} << 30.0;
    QTest::newRow("unreadable total, next tried")
        << QVariantMap{{"total_amount", "1.234,50"}, {"total", "12,5"}} << 12.5;
    // With no positive total the services are added up, each with its first positive price: 20
    // from the first, whose cost of 5 is ignored, and 7.5 from the second. The entry without a
    // price and the one that is not a map add nothing, so the sum is 27.5.
    QTest::newRow("services' first positive prices")
        << QVariantMap{{"totalPrice", 0},
                       {"services",
                        QVariantList{QVariantMap{{"price", 20}, {"cost", 5}}, QVariantMap{{"subtotal", "7,5"}},
                                     QVariantMap{{"name", "x"}}, "not a map"}}}
        << 27.5;
    QTest::newRow("nothing") << QVariantMap{{"services", QVariantList{QVariantMap{{"price", 0}}}}} << 0.0;
}

void TestDesktopController::reservationAmount() {
    QFETCH(QVariantMap, data);
    QTEST(detail::reservationAmount(data), "expected");
}

void TestDesktopController::dayFigures() {
    Calendar cal;
    auto c = cal.controller();
    // The fields are set directly, without loading, so the figures depend on nothing but the lists
    // below.
    c->selectedDay = kDay;
    c->selectedEmployeeIds = {"A", "B"};
    // R1 has two blocks (counts once), R2 is a no-show in capitals, R5 lies in a hidden lane,
    // R6 is another day, and blocks and approvals count nowhere.
    c->reservations = {block("R1", "A", "done"),      block("R1", "B", "done", 700),
                       block("R2", "B", " No-Show "), block("R3", "A", "pending"),
                       block("R4", "A", "blocked"),   block("R7", "A", "approval_pending"),
                       block("R5", "C", "confirmed"), block("R6", "A", "confirmed", 600, 30, kDay.addDays(1)),
                       block("R8", "B", "confirmed")};
    // The blocked R4 and the hidden R5 carry 100 each, so counting either by mistake would show
    // clearly in the sums.
    c->reservationDataById = {{"R1", {{"totalPrice", 40}}}, {"R2", {{"amount", "10,5"}}}, {"R3", {{"price", 5}}},
                              {"R4", {{"total", 100}}},     {"R5", {{"total", 100}}},     {"R8", {{"total", 20}}}};
    // The four are R1, R2, R3 and R8. R1 has a block on both visible lanes but is one reservation.
    QCOMPARE(c->selectedDayTotalCount(), 4);
    QCOMPARE(c->selectedDayPendingCount(), 1);
    QCOMPARE(c->selectedDayConfirmedCount(), 1);
    QCOMPARE(c->selectedDayDoneCount(), 1);
    QCOMPARE(c->selectedDayNoShowCount(), 1);
    // 40 for R1, 10.5 for R2 and 20 for R8 make 70.5. The pending R3 is part of the count above,
    // but its 5 is not part of the amount.
    QCOMPARE(c->selectedDayExpectedAmount(), 70.5);
    QCOMPARE(c->selectedDayDoneAmount(), 40.0);
    QCOMPARE(c->selectedDayNoShowAmount(), 10.5);
    // R6 is the one block on Tuesday, and Wednesday has none.
    QVERIFY(c->hasReservationsForDay(kDay.addDays(1)));
    QVERIFY(!c->hasReservationsForDay(kDay.addDays(2)));
}

// The segment count depends on the width, and green and red are shares of the expected amount. A
// share above zero gets at least one segment: one percent of 20 segments is 0.2 and still shows 1.
void TestDesktopController::segmentedBar_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("done");
    QTest::addColumn<double>("noShow");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("red");
    QTest::newRow("one done of 100: the minimum of one") << 220.0 << 100.0 << 1.0 << 0.0 << 20 << 1 << 0;
    QTest::newRow("no expected amount: track only") << 220.0 << 0.0 << 5.0 << 5.0 << 20 << 0 << 0;
    // At 400 wide there are 24 segments: half of them, 12, are green and a quarter, 6, are red.
    QTest::newRow("wide bar") << 400.0 << 100.0 << 50.0 << 25.0 << 24 << 12 << 6;
    QTest::newRow("narrow bar keeps ten") << 60.0 << 100.0 << 0.0 << 1.0 << 10 << 0 << 1;
    // Green is served first. It fills the 20 segments, so even red's minimum of one has no place
    // left.
    QTest::newRow("all done leaves no room for red") << 220.0 << 100.0 << 100.0 << 1.0 << 20 << 20 << 0;
    // Both shares would be 12 of 20. Green keeps its 12 and red is cut to the remaining 8, so the
    // two together do not exceed the bar.
    QTest::newRow("red limited to what green leaves") << 220.0 << 100.0 << 60.0 << 60.0 << 20 << 12 << 8;
}

void TestDesktopController::segmentedBar() {
    QFETCH(double, width);
    QFETCH(double, expected);
    QFETCH(double, done);
    QFETCH(double, noShow);
    const auto l = detail::segmentedExpectedBarLayout(width, expected, done, noShow);
    QTEST(l.count, "count");
    QTEST(l.green, "green");
    QTEST(l.red, "red");
    // Segments and the gaps between them, one fewer than the segments, must fill the width
    // exactly, with nothing left over at the end.
    QCOMPARE(l.segmentWidth * l.count + l.gap * (l.count - 1), width);
}

void TestDesktopController::amountTexts() {
    QCOMPARE(formatAmountKm(0), QStringLiteral("0 KM"));
    QCOMPARE(formatAmountKm(45), QStringLiteral("45 KM"));
    // Whole amounts are shown without decimals, others with exactly two, so 12.3 becomes 12.30.
    QCOMPARE(formatAmountKm(12.3), QStringLiteral("12.30 KM"));
    QCOMPARE(formatAmountKm(45.5), QStringLiteral("45.50 KM"));
    QCOMPARE(detail::expectedKpiCardWidth(1300), 220.0);
    QCOMPARE(detail::expectedKpiCardWidth(800), 170.0);
    // At 600 the card takes nearly the full width, 592, while at 120 it is as wide as the space
    // itself and does not go below it.
    QCOMPARE(detail::expectedKpiCardWidth(600), 592.0);
    QCOMPARE(detail::expectedKpiCardWidth(120), 120.0);
    QCOMPARE(textForm(DesktopSideTab::confirmed), QStringLiteral("DesktopSideTab.confirmed"));
    QCOMPARE(textForm(DesktopSideMode::details), QStringLiteral("DesktopSideMode.details"));
}

// A chip starts at its index times 62 and is 58 wide. Unless a jump is asked for, the strip moves
// only if the chip is not fully visible, and then brings the chip's left edge to the strip's
// start.
void TestDesktopController::dayStripTarget_data() {
    QTest::addColumn<int>("index");  // of the selected day; -1: not in the strip
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("jump");
    QTest::addColumn<QVariant>("target");  // invalid: the strip stays
    // 22 days, chips 58 + 4 apart, a 400 wide strip scrolling up to 964.
    QTest::newRow("not in the strip") << -1 << 0.0 << true << QVariant();
    QTest::newRow("already visible") << 3 << 0.0 << false << QVariant();
    // Chip 6 covers 372 to 430 and the strip shows 0 to 400, so the strip scrolls to 372.
    QTest::newRow("partly hidden at the right") << 6 << 0.0 << false << QVariant(372.0);
    // Chip 1 starts at 62, left of the current offset of 200, so the strip scrolls back to it.
    QTest::newRow("hidden at the left") << 1 << 200.0 << false << QVariant(62.0);
    QTest::newRow("jump even when visible") << 3 << 0.0 << true << QVariant(186.0);
    // Chip 21 starts at 1302, beyond the end of the scroll range, so the target is cut to 964.
    QTest::newRow("limited to the extent") << 21 << 0.0 << false << QVariant(964.0);
}

void TestDesktopController::dayStripTarget() {
    QFETCH(int, index);
    QFETCH(double, offset);
    QFETCH(bool, jump);
    QFETCH(QVariant, target);
    QList<QDate> days;
    for (int i = 0; i < 22; ++i) days << kDay.addDays(i);
    // An index of -1 becomes a date three days before the first chip, which is not in the list.
    const QDate selected = index < 0 ? kDay.addDays(-3) : days[index];
    const auto t = detail::selectedDayStripTarget(days, selected, false, offset, 400, 964, jump);
    QCOMPARE(t.has_value(), target.isValid());
    if (t) QCOMPARE(*t, target.toDouble());
}

void TestDesktopController::headerTexts() {
    QCOMPARE(detail::weekdayShort(6, true), QStringLiteral("SAT"));
    QCOMPARE(detail::weekdayShort(6, false), QStringLiteral("SUB"));
    QCOMPARE(detail::weekdayShort(4, false), QString::fromUtf8("ČET"));
    // Weekdays are numbered 1 to 7 from Monday, so 8 has no name and gives an empty text instead
    // of reading past the names.
    QCOMPARE(detail::weekdayShort(8, false), QString());
    QCOMPARE(detail::hubRedBadgeText(9), QStringLiteral("9"));
    // The badge has room for one digit: 9 is still shown as it is, and from 10 on it reads 9+.
    QCOMPARE(detail::hubRedBadgeText(10), QStringLiteral("9+"));
    // The list starts at the first of the given month, whatever the day, and runs on across the
    // years: 24 months from November 2025 end with October 2027.
    const QList<QDate> items = detail::monthYearItems(QDate(2025, 11, 20), 24);
    QCOMPARE(items.size(), 24);
    QCOMPARE(items.first(), QDate(2025, 11, 1));
    QCOMPARE(items.last(), QDate(2027, 10, 1));
    QCOMPARE(detail::monthYearValue(QDate(2025, 3, 1), items), QDate(2025, 11, 1));  // past: the current month
    // Any day of a listed month maps to that month's first day, the form in which the items are
    // kept.
    QCOMPARE(detail::monthYearValue(QDate(2026, 2, 14), items), QDate(2026, 2, 1));
    QCOMPARE(detail::monthYearLabel(QDate(2026, 2, 1), false, QLocale(QLocale::English)),
             QStringLiteral("February 2026"));
    QCOMPARE(detail::monthYearLabel(QDate(2026, 2, 1), true, QLocale(QLocale::English)), QStringLiteral("Feb 26"));
    // The script and country are given explicitly, since Bosnian is written in two scripts and the
    // expected name is the Latin one.
    QCOMPARE(detail::monthYearLabel(QDate(2026, 2, 1), false,
                                    QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina)),
             QStringLiteral("Februar 2026"));
}

ZD_REGISTER_TEST(TestDesktopController)

#include "shared/base/business_path.h"
#include "tst_desktop_controller.moc"
