// The owner's actions on the desktop calendar over the demo salon on the real backend: free time
// marked by a long press and booked through "Akcije" (the server writes the reservation, the
// card comes back through the live listener, the selection clears), a taken range refused with
// the selection kept, a block with its note and its removal, the quick status sheet's entries
// and the writes they make, the day strip under the wheel and the mouse; and the pictures of the
// selection and the sheets.

#include "cloud/cli/demo_seed.h"
#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/day/calendar_header_strip.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "features/calendar/day/calendar_timeline_panel.h"
#include "features/calendar/day/timeline/employee_tile.h"
#include "features/calendar/day/timeline/employees_filter_sheet.h"
#include "features/calendar/day/timeline/ghost_icon_button.h"
#include "features/shell/desktop_shell_controller.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QCoro/QCoroSignal>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace testsupport;
using namespace calendar;

namespace {

// The tests hang on these fixed dates. init() stops the clock on this Monday at 08:30 and seeds
// the demo with the same day as its today, so Wednesday's reservations lie in the future until a
// test moves the clock. 10 March 2025 is a real Monday; another date would have to be one too,
// since the tests count chips and days from it.
const QDate kMonday(2025, 3, 10);
const QDate kWednesday = kMonday.addDays(2);
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBusiness = QStringLiteral("demo-salon");
// Globals of one source file are built from top to bottom, so this line has to stay below the two
// it joins. The result, "business_banja_luka/demo-salon", is the root of the document paths the
// tests read and seed.
const QString kBusinessPath = kCity + "/" + kBusiness;

// Writes the demo documents straight into the test server and creates the account that Screen
// later signs in with. The owner's email goes into the documents as well, so the account and the
// salon's owner have to use the same constant.
void seedDemo(TestCloud &cloud) {
    cloud::DemoSeed::Options options;
    options.ownerEmail = kOwner;
    options.today = kMonday;
    cloud.seedAll(cloud::DemoSeed::documents(options));
    createAccount(cloud.server(), kOwner, kPassword);
}

// The demo with the segmented switch on and a segmented service every employee performs.
void seedSegmentedDemo(TestCloud &cloud) {
    cloud::DemoSeed::Options options;
    options.ownerEmail = kOwner;
    options.today = kMonday;
    cloud::DemoSeed::Documents docs = cloud::DemoSeed::documents(options);
    // The pairs are bound by reference, so the edits below land in `docs` itself before it is
    // seeded. A copy here would leave the demo unchanged, without any error.
    for (auto &[path, fields] : docs) {
        // Inserting replaces the whole "ft" map, so the salon then has this one switch and no
        // other entry in that map.
        if (path == kBusinessPath) fields.insert("ft", QVariantMap{{"sg", true}});
        if (path == kBusinessPath + "/services/list") {
            QVariantMap services = fields.value("services").toMap();
            const QVariantList segments{QVariantMap{{"id", "g1"},
                                                    {"name", "Nanos"},
                                                    {"kind", "active"},
                                                    {"durationMin", qint64(30)},
                                                    {"position", qint64(0)}},
                                        QVariantMap{{"id", "g2"},
                                                    {"name", "Djelovanje"},
                                                    {"kind", "passive"},
                                                    {"durationMin", qint64(30)},
                                                    {"position", qint64(1)}}};
            // The two segments of 30 minutes, one active and one passive, add up to the service's
            // own 60 minutes. Keep the sum in step when changing either.
            services.insert("pramenovi", QVariantMap{{"name", "Pramenovi"},
                                                     {"categoryId", "kosa"},
                                                     {"categoryName", "Kosa"},
                                                     {"durationMin", qint64(60)},
                                                     {"price", 70.0},
                                                     {"segmentedEnabled", true},
                                                     {"segments", segments}});
            fields.insert("services", services);
        }
        if (path == kBusinessPath + "/employees/list") {
            QVariantMap emps = fields.value("emps").toMap();
            // QVariantMap has value semantics: toMap() hands out a copy at each level. The change
            // is therefore carried back step by step, overrides into the employee, the employee
            // into `emps`, and `emps` into the document's fields. Leaving out one of these steps
            // loses the override silently.
            for (auto it = emps.begin(); it != emps.end(); ++it) {
                QVariantMap e = it->toMap();
                QVariantMap overrides = e.value("serviceOverrides").toMap();
                overrides.insert("pramenovi", QVariantMap{{"enabled", true}});
                e.insert("serviceOverrides", overrides);
                *it = e;
            }
            fields.insert("emps", emps);
        }
    }
    cloud.seedAll(docs);
    createAccount(cloud.server(), kOwner, kPassword);
}

// The demo with the two-employee switch on and a service that needs two employees at once,
// which every employee performs.
void seedDualDemo(TestCloud &cloud) {
    cloud::DemoSeed::Options options;
    options.ownerEmail = kOwner;
    options.today = kMonday;
    cloud::DemoSeed::Documents docs = cloud::DemoSeed::documents(options);
    for (auto &[path, fields] : docs) {
        if (path == kBusinessPath) fields.insert("ft", QVariantMap{{"dE", true}});
        if (path == kBusinessPath + "/services/list") {
            QVariantMap services = fields.value("services").toMap();
            services.insert("duo-feniranje", QVariantMap{{"name", "Duo feniranje"},
                                                         {"categoryId", "kosa"},
                                                         {"categoryName", "Kosa"},
                                                         {"durationMin", qint64(30)},
                                                         {"price", 40.0},
                                                         {"dualEmployee", true}});
            fields.insert("services", services);
        }
        if (path == kBusinessPath + "/employees/list") {
            QVariantMap emps = fields.value("emps").toMap();
            for (auto it = emps.begin(); it != emps.end(); ++it) {
                QVariantMap e = it->toMap();
                QVariantMap overrides = e.value("serviceOverrides").toMap();
                overrides.insert("duo-feniranje", QVariantMap{{"enabled", true}});
                e.insert("serviceOverrides", overrides);
                *it = e;
            }
            fields.insert("emps", emps);
        }
    }
    cloud.seedAll(docs);
    createAccount(cloud.server(), kOwner, kPassword);
}

// One signed-in owner looking at the desktop calendar page, with shortcuts to its parts. A test
// builds it, checks showWednesday() and only then touches the lanes. When the sign-in fails `page`
// stays null; showWednesday() answers false in that case, so its QVERIFY ends the test before an
// accessor follows the null pointer.
struct Screen {
    explicit Screen(TestCloud &cloud, bool dense = false) : ctx(cloud) {
        if (!ctx.signIn(kOwner)) return;
        page = std::make_unique<CalendarSlotsDesktopPage>(
            ctx.context(), CalendarSlotsDesktopValues{base::BusinessPath::fromCityCollection(kCity, kBusiness), "Demo",
                                                      "frizerski-salon", "Frizerski salon", dense});
        page->resize(1400, 900);
        page->show();
        // QVERIFY ends the function it stands in with a bare return and belongs to test functions,
        // so the constructor reports the failure through QTest::qFail.
        if (!QTest::qWaitForWindowExposed(page.get())) QTest::qFail("the window was never shown", __FILE__, __LINE__);
    }
    CalendarSlotsDesktopShell &shell() const { return *page->shell(); }
    CalendarSlotsDesktopController &controller() const { return shell().controller(); }
    TimelineDayView &view() const { return *shell().timelinePanel()->dayView(); }
    const detail::ManualSelection &selection() const { return shell().state().selection(); }
    // Brings the page to a known state: the reservations loaded, Wednesday selected, its lanes
    // laid out and the timeline at its top. The order matters, because the lanes are only waited
    // for after the day is chosen, and the scroll goes to zero so that the presses at early
    // minutes such as 07:20 start from the same position in each test.
    bool showWednesday() {
        if (!page || !waitFor([&] { return !controller().loading && !controller().reservations.isEmpty(); }, 10000))
            return false;
        controller().selectDay(kWednesday);
        if (!waitFor([&] { return !view().overlay().lanes().isEmpty(); })) return false;
        controller().timelineScrollController.jumpTo(0);
        return true;
    }
    // The lane number must be in range; showWednesday() only guarantees that there is at least one
    // lane.
    QString laneEmployee(int lane) const { return view().overlay().lanes()[lane].employee.id; }
    // A long press on free time of a lane, held until the selection is made.
    bool longPress(int lane, int minute) {
        const QPoint at = view().pointForMinute(lane, minute).toPoint();
        QTest::mousePress(&view(), Qt::LeftButton, {}, at);
        // The wait runs the event loop with the button still down, so the view's own timing
        // decides when the press counts as long. The release follows on failure too, so no button
        // is left pressed for the next step.
        const bool made = waitFor([&] { return selection().isComplete(); }, 10000);
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, at);
        return made;
    }
    // The status marker of the card of `docId` on the lanes (the strip along its right edge).
    std::optional<QPoint> statusMarker(const QString &docId) const {
        const auto &lanes = view().overlay().lanes();
        for (int l = 0; l < lanes.size(); ++l)
            for (int c = 0; c < lanes[l].cards.size(); ++c)
                if (lanes[l].cards[c].block().docId == docId) {
                    const QRectF r = view().cardRect(l, c);
                    return QPoint(int(r.right()) - 2, int(r.center().y()));
                }
        return std::nullopt;
    }
    // An empty string stands for no snackbar at all, so the waits can compare the text without
    // testing a pointer.
    QString snack() const {
        auto *s = platform::Snackbar::current(page.get());
        return s ? s->text() : QString();
    }
    // Searches the controller's list, which the live listener feeds, and returns a copy of the
    // first block with this id. The copy stays usable after the reservation is removed. One
    // reservation can have several blocks, so the employee in the result need not be the only one.
    std::optional<ReservationBlock> block(const QString &docId) const {
        for (const auto &b : controller().reservations)
            if (b.docId == docId) return b;
        return std::nullopt;
    }
    // Asks the laid-out lanes and not the controller's list. A test that is about to release the
    // mouse needs to know that the layout has changed, not merely that the data has arrived.
    bool onLanes(const QString &docId) const {
        for (const auto &lane : view().overlay().lanes())
            for (const auto &card : lane.cards)
                if (card.block().docId == docId) return true;
        return false;
    }

    // Members are destroyed in reverse order, so the page goes before the context whose services
    // it was built on. Swapping these two lines would turn that round.
    TestContext ctx;
    std::unique_ptr<CalendarSlotsDesktopPage> page;
};

// The outcome of a sheet. `done` is kept apart from `value` because a sheet that was left without
// applying also finishes, with an empty value; `value` alone could not tell that from a sheet
// still open.
template <class T>
struct Answer {
    bool done = false;
    std::optional<T> value;
};

// Turns a sheet's task into something a test can poll with waitFor. The callback shares ownership
// of the answer, so the answer outlives whichever of the two, test or task, ends first. A task
// that has already finished by the time it gets here can fill the answer before this returns,
// which the check with an empty employee list relies on.
template <class T>
std::shared_ptr<Answer<T>> collect(QCoro::Task<std::optional<T>> task) {
    auto answer = std::make_shared<Answer<T>>();
    std::move(task).then([answer](const std::optional<T> &v) {
        answer->done = true;
        answer->value = v;
    });
    return answer;
}

EmployeeMini mini(const QString &id, const QString &name, qint64 order) {
    EmployeeMini e;
    e.id = id;
    e.displayName = name;
    e.sortOrder = order;
    return e;
}

// Holds a refresh of the filter sheet until the test lets it finish.
class RefreshGate : public QObject {
    Q_OBJECT
public:
    // Counts the refreshes that were started, not those that finished, so a second tap that was
    // wrongly accepted would show up while the first is still held.
    int calls = 0;
    bool fail = false;
    void open() { emit opened(); }
signals:
    void opened();
};

// The gate pointer is a by-value parameter and so lives in the coroutine's frame while it waits.
// Opening the gate resumes the refreshes already waiting on the signal; an open() with nobody
// waiting is not remembered for later.
QCoro::Task<> heldRefresh(QPointer<RefreshGate> gate) {
    ++gate->calls;
    // Read before the wait, so `fail` has to be set before the refresh is started. Setting it
    // between the tap and open() would change nothing for the refresh under way.
    const bool fail = gate->fail;
    co_await qCoro(gate.data(), &RefreshGate::opened);
    if (fail) throw base::AppError(QStringLiteral("Nema mreže"));
}

QString reservationPath(const QString &id) { return kBusinessPath + "/reservations_slots/" + id; }

// The demo's id of a reservation of `employee` starting on Wednesday at `hm`.
QString reservationId(const QString &hm, const QString &employee) {
    return kWednesday.toString(Qt::ISODate) + "_" + QString(hm).replace(':', '-') + employee;
}

}  // namespace

// Each test gets its own server from init() and usually its own Screen on the stack, which is gone
// again before cleanup() runs. The class and RefreshGate declare Q_OBJECT in a source file, so the
// .moc include at the end must stay below both.
class TestDesktopCalendarActions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;

    // Books the current selection through "Akcije" with the first demo service as a guest.
    void bookCurrentSelection(Screen &s) {
        QVERIFY(click(findWidget("manualSelectionActions", s.page.get())));
        QVERIFY(click(waitForWidget("manualActionReserve")));
        QVERIFY(click(waitForWidget("serviceTile_musko-sisanje")));
        auto *primary = waitForWidget<QPushButton>("sheetPrimary");
        // The button is enabled only some time after the service is picked, so a tap made at once
        // could be lost.
        QVERIFY(waitFor([&] { return primary->isEnabled(); }));
        QVERIFY(click(primary));
    }

private slots:
    void init() {
        // The clock is stopped before the demo is seeded and before any page exists, so what reads
        // the time afterwards sees Monday 08:30. A test that needs a later moment replaces the
        // function, and cleanup() puts an empty one in its place.
        platform::Clock::setNowForTesting([] { return QDateTime(kMonday, QTime(8, 30)); });
        m_cloud = std::make_unique<TestCloud>();
        seedDemo(*m_cloud);
    }
    void cleanup() {
        // A test that fails halfway returns with its sheet still open, so overlays are closed
        // first and the queued work runs while the server still exists. The theme is set back to
        // light because the dark rows change it for the whole application.
        platform::ModalOverlay::dismissAll();
        processQueued();
        core::applyAppTheme(false);
        m_cloud.reset();
        platform::Clock::setNowForTesting({});
    }

    void bookSelectionThroughTheServer() {
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        const QString employee = s.laneEmployee(1);
        // The press at 07:20 snaps down to the quarter it falls in: 440 minutes divided by 15 is
        // 29 and a bit, and 29 times 15 is 435, or 07:15. The selection starts as that single
        // quarter, hence 07:15–07:30 in the bar.
        QVERIFY(s.longPress(1, 7 * 60 + 20));
        QCOMPARE(*s.selection().startMinute, 7 * 60 + 15);
        auto *bar = findWidget("manualSelectionBar", s.page.get());
        QVERIFY(bar && bar->isVisible());
        // Ties the lane to the employee list: lane 1 must belong to the second visible employee.
        // The name is compared again in the bar, in the sheet and in the document the server
        // writes.
        const QString name = s.controller().visibleEmployees().at(1).displayName;
        QCOMPARE(findWidget<QLabel>("manualSelectionLabel", s.page.get())->text(),
                 QString::fromUtf8("07:15–07:30  •  ") + name);

        QVERIFY(click(findWidget("manualSelectionActions", s.page.get())));
        QCOMPARE(waitForWidget<QLabel>("manualActionsTitle")->text(), QStringLiteral("Selekcija"));
        QCOMPARE(findWidget<QLabel>("manualActionsSelection")->text(), QString::fromUtf8("07:15–07:30  •  ") + name);
        QVERIFY(click(findWidget("manualActionReserve")));
        QVERIFY(click(waitForWidget("serviceTile_musko-sisanje")));
        auto *primary = waitForWidget<QPushButton>("sheetPrimary");
        QVERIFY(waitFor([&] { return primary->isEnabled(); }));
        QVERIFY(click(primary));

        // For a plain booking the id can be worked out beforehand from the day, the start and the
        // employee, so the test can ask the server for exactly this document. The bookings from
        // the slot engine further down have no start known in advance and find theirs by comparing
        // lists.
        const QString id = reservationId("07:15", employee);
        QVERIFY(waitFor([&] { return m_cloud->read(reservationPath(id)).has_value(); }, 10000));
        const QVariantMap doc = m_cloud->read(reservationPath(id))->fields;
        QCOMPARE(doc.value("status").toString(), QStringLiteral("confirmed"));
        QCOMPARE(doc.value("bookingSource").toString(), QStringLiteral("owner_app"));
        QCOMPARE(doc.value("clientName").toString(), QStringLiteral("Guest"));
        QCOMPARE(doc.value("employeeId").toString(), employee);
        QCOMPARE(doc.value("employeeName").toString(), name);
        QCOMPARE(doc.value("businessName").toString(), QStringLiteral("Demo"));
        // The slug is the city collection's name without its "business_" prefix.
        QCOMPARE(doc.value("citySlug").toString(), QStringLiteral("banja_luka"));
        QCOMPARE(doc.value("manualBaseDurationMin").toInt(), 0);
        QCOMPARE(doc.value("services").toList().value(0).toMap().value("id").toString(),
                 QStringLiteral("musko-sisanje"));
        // QDateTime compares moments, so the local times built here match the stored timestamps
        // whatever time zone the machine is in. The end is the end of the selected range, 07:30.
        QCOMPARE(doc.value("startAt").value<docs::Timestamp>().toDateTime(), QDateTime(kWednesday, QTime(7, 15)));
        QCOMPARE(doc.value("endAt").value<docs::Timestamp>().toDateTime(), QDateTime(kWednesday, QTime(7, 30)));
        // The server took the slot's lock in the day's used slots.
        QVERIFY(m_cloud->read(kBusinessPath + "/used_slots/" + kWednesday.toString(Qt::ISODate)).has_value());

        // The card comes back through the listener and the selection is gone.
        QVERIFY(waitFor([&] { return s.block(id).has_value(); }, 10000));
        QVERIFY(waitFor([&] { return !s.selection().isComplete(); }));
        // `bar` is the pointer found before the booking, so this also expects the page to hide the
        // bar and keep the widget.
        QVERIFY(!bar->isVisible());
        QVERIFY(waitFor([&] { return s.snack() == QStringLiteral("Rezervisano: Guest"); }));

        // The same range again (marked past the free test): refused, the selection kept.
        detail::ManualSelection again;
        again.selecting = true;
        again.employeeId = employee;
        again.startMinute = 7 * 60 + 15;
        again.endMinute = 7 * 60 + 30;
        again.day = kWednesday;
        // Set on the state directly, because a long press on the lane would now land on the booked
        // card. That leaves the refusal to the server, which is the part under test.
        s.shell().state().setSelection(again);
        platform::Snackbar::clear(s.page.get());
        bookCurrentSelection(s);
        QVERIFY(waitFor([&] { return s.snack().startsWith(QStringLiteral("Ne može: ")); }, 10000));
        // The message has two parts: the app's own "Ne može: " and after it the reason. A
        // successful booking clears the selection, a refused one must leave it for another try.
        QVERIFY(s.snack().contains(QStringLiteral("Slot already taken")));
        QVERIFY(s.selection().isComplete());
    }

    void blockAndRemoveIt() {
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        const QString employee = s.laneEmployee(0);
        // 07:35 falls into the quarter from 07:30 to 07:45, so the block's id is built from 07:30.
        QVERIFY(s.longPress(0, 7 * 60 + 35));
        QVERIFY(click(findWidget("manualSelectionActions", s.page.get())));
        QVERIFY(click(waitForWidget("manualActionBlock")));
        auto *note = waitForWidget<QPlainTextEdit>("blockNote");
        QVERIFY(note);
        // The spaces around the word are there on purpose: the stored note must be trimmed and
        // joined to the reason as "Pauza — kafa". The test picks no reason, so "Pauza" is the one
        // the sheet starts with.
        note->setPlainText(QStringLiteral("  kafa "));
        QVERIFY(click(findWidget("blockConfirm")));
        const QString id = reservationId("07:30", employee);
        QVERIFY(waitFor([&] { return m_cloud->read(reservationPath(id)).has_value(); }, 10000));
        const QVariantMap doc = m_cloud->read(reservationPath(id))->fields;
        QCOMPARE(doc.value("status").toString(), QStringLiteral("blocked"));
        QCOMPARE(doc.value("notes").toString(), QString::fromUtf8("Pauza — kafa"));
        QCOMPARE(doc.value("clientName").toString(), QStringLiteral("BLOCK"));
        QVERIFY(waitFor([&] { return s.snack() == QStringLiteral("Blokirano: Pauza"); }));
        QVERIFY(waitFor([&] { return s.block(id).has_value(); }, 10000));
        QVERIFY(waitFor([&] { return !s.selection().isComplete(); }));

        // Its status marker in focus mode: "Ukloni blok" frees the time.
        const ReservationBlock b = *s.block(id);
        s.shell().quickStatusPicker(b);
        QCOMPARE(waitForWidget<QLabel>("dialogTitle")->text(), QStringLiteral("Ukloniti blok?"));
        QVERIFY(click(findWidget("dialogAction_cancel")));
        // Proving that nothing was deleted needs a wait first. Without letting the requests
        // finish, the read below could pass merely because a delete had not reached the server
        // yet.
        QVERIFY(testsupport::waitForRequests(s.ctx.context().firestore(), &s.ctx.context().auth()));
        QVERIFY(m_cloud->read(reservationPath(id)).has_value());
        s.shell().quickStatusPicker(b);
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        QVERIFY(waitFor([&] { return !m_cloud->read(reservationPath(id)).has_value(); }, 10000));
        QVERIFY(waitFor([&] { return s.snack() == QStringLiteral("Blok je uklonjen i vrijeme je ponovo dostupno."); }));
        QVERIFY(waitFor([&] { return !s.block(id).has_value(); }, 10000));
    }

    void quickStatusEntriesAndWrites() {
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        QList<ReservationBlock> confirmed;
        // Segment blocks are left out because they are parts of a reservation; the sheet is opened
        // here with blocks that stand for a whole one.
        for (const auto &b : s.controller().reservationsForSelectedDay())
            if (b.status == "confirmed" && !b.isSegment) confirmed << b;
        QVERIFY(confirmed.size() >= 2);

        // In the future: finishing and no-show wait; cancelling asks for the reason.
        s.shell().quickStatusPicker(confirmed[0]);
        QCOMPARE(waitForWidget<QLabel>("quickStatusTitle")->text(), QStringLiteral("Promijeni status"));
        // It is still Monday for the app and the reservation is on Wednesday, so it can be neither
        // finished nor missed. Cancelling is possible beforehand.
        QVERIFY(!findWidget<QPushButton>("quickStatus_done")->isEnabled());
        QVERIFY(!findWidget<QPushButton>("quickStatus_no_show")->isEnabled());
        QVERIFY(findWidget<QPushButton>("quickStatus_cancelled")->isEnabled());
        QVERIFY(click(findWidget("quickStatus_cancelled")));
        // Picking "cancelled" writes nothing by itself; the write comes after a reason is chosen
        // in the next sheet.
        QVERIFY(click(waitForWidget("cancelReason_0")));
        QVERIFY(waitFor(
            [&] {
                const auto d = m_cloud->read(reservationPath(confirmed[0].docId));
                return d && d->fields.value("status").toString() == "cancelled";
            },
            10000));
        QVERIFY(waitFor([&] { return s.snack() == QString::fromUtf8("Status → Otkaži"); }));

        // Started: "No-show" writes exactly the status and the time of the change.
        platform::Clock::setNowForTesting([] { return QDateTime(kWednesday, QTime(20, 0)); });
        const QVariantMap before = m_cloud->read(reservationPath(confirmed[1].docId))->fields;
        s.shell().quickStatusPicker(confirmed[1]);
        auto *noShow = waitForWidget<QPushButton>("quickStatus_no_show");
        QVERIFY(noShow && noShow->isEnabled());
        QVERIFY(click(noShow));
        QVERIFY(waitFor(
            [&] {
                return m_cloud->read(reservationPath(confirmed[1].docId))->fields.value("status").toString() ==
                       "no_show";
            },
            10000));
        // The two fields that are meant to change are first checked and then removed from both
        // copies, and the rest has to be equal. A write that touched or dropped any other field
        // would fail the comparison.
        QVariantMap after = m_cloud->read(reservationPath(confirmed[1].docId))->fields;
        QVERIFY(after.value("updatedAt") != before.value("updatedAt"));
        after.remove("status");
        after.remove("updatedAt");
        QVariantMap expected = before;
        expected.remove("status");
        expected.remove("updatedAt");
        QCOMPARE(after, expected);

        // A finished reservation offers nothing.
        ReservationBlock done = confirmed[1];
        done.status = "done";
        s.shell().quickStatusPicker(done);
        QVERIFY(testsupport::processQueued());
        QVERIFY(!findWidget("quickStatusSheet"));
    }

    void generatedSegmentedBooking() {
        // init() has already seeded the plain demo, so a new server takes its place. This has to
        // come before the Screen, which connects to the server it is given.
        m_cloud = std::make_unique<TestCloud>();
        seedSegmentedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        const QString employee = s.laneEmployee(0);
        // The start is chosen by the slot engine, so the id cannot be predicted. Remembering the
        // ids known before the booking lets the test pick out the new one when it comes through
        // the listener.
        QSet<QString> before;
        for (const auto &b : s.controller().reservations) before.insert(b.docId);
        QVERIFY(s.longPress(0, 7 * 60 + 20));
        QVERIFY(click(findWidget("manualSelectionActions", s.page.get())));
        QVERIFY(click(waitForWidget("manualActionReserve")));
        QVERIFY(click(waitForWidget("serviceTile_pramenovi")));
        auto *primary = waitForWidget<QPushButton>("sheetPrimary");
        QVERIFY(waitFor([&] { return primary->isEnabled(); }));
        // For this service the button leads on to a list of times and not straight to the booking.
        QCOMPARE(primary->text(), QStringLiteral("Dalje"));
        QVERIFY(click(primary));
        // The starts come from the slot engine, not from the selected range.
        QVERIFY(click(waitForWidget("generatedRow_0", nullptr, 10000)));
        const QString firstRow = findWidget<QLabel>("rowLine_0", findWidget("generatedRow_0"))->text();
        QVERIFY(click(findWidget("generatedConfirm")));
        QString created;
        QVERIFY(waitFor(
            [&] {
                for (const auto &b : s.controller().reservations)
                    if (!before.contains(b.docId)) created = b.docId;
                return !created.isEmpty();
            },
            10000));
        const QVariantMap doc = m_cloud->read(reservationPath(created))->fields;
        // Unlike the direct booking, which is stored as confirmed, one made from a generated time
        // starts as pending.
        QCOMPARE(doc.value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(doc.value("employeeId").toString(), employee);
        QVERIFY(!doc.value("segmentPlan").toList().isEmpty());
        QVERIFY(!doc.value("usedSlotKeys").toList().isEmpty());
        QCOMPARE(doc.value("slots").toList().size(), 1);
        const QDateTime start = doc.value("startAt").value<docs::Timestamp>().toDateTime();
        // The chosen row's text begins with the start that was stored, which links what the owner
        // tapped to what was written. The start is at 09:00 or later although 07:15 was selected:
        // the range opened the sheet but did not set the time.
        QVERIFY(firstRow.startsWith(start.toString("HH:mm")));
        QVERIFY(start.time() >= QTime(9, 0));
        QVERIFY(waitFor([&] { return !s.selection().isComplete(); }));

        // A business period that is no number stops the booking with a message; nothing is written.
        QVariantMap business = m_cloud->read(kBusinessPath)->fields;
        // The whole document is read, one field is swapped for a word and everything is seeded
        // again, so the other settings stay as they were. The page is already open and has to cope
        // with the value at the moment of booking.
        business.insert("periodMin", "trideset");
        m_cloud->seed(kBusinessPath, business);
        const int count = int(s.controller().reservations.size());
        // The long press can be repeated at the same place because the first booking went to a
        // later time and its selection was waited out above.
        QVERIFY(s.longPress(0, 7 * 60 + 20));
        QVERIFY(click(findWidget("manualSelectionActions", s.page.get())));
        QVERIFY(click(waitForWidget("manualActionReserve")));
        QVERIFY(click(waitForWidget("serviceTile_pramenovi")));
        primary = waitForWidget<QPushButton>("sheetPrimary");
        QVERIFY(waitFor([&] { return primary->isEnabled(); }));
        QVERIFY(click(primary));
        QVERIFY(waitFor([&] { return s.snack().startsWith(QStringLiteral("Ne može: ")); }, 10000));
        QVERIFY(s.selection().isComplete());
        // Any request still under way is allowed to finish before the count is compared, otherwise
        // a reservation written by mistake could arrive after the test has passed.
        QVERIFY(testsupport::waitForRequests(s.ctx.context().firestore(), &s.ctx.context().auth()));
        QCOMPARE(int(s.controller().reservations.size()), count);
    }

    // Outside focus mode a card's status marker opens the reservation; in focus mode it opens the
    // quick status sheet: "Prihvati" writes the status itself, "Odbij" goes through the server
    // and takes the card off the lane.
    void statusMarkerInFocusMode() {
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        QStringList ids;
        // One reservation may appear as several blocks, so the ids are collected without repeats;
        // the test needs two different reservations, one to accept and one to deny.
        for (const auto &b : s.controller().reservationsForSelectedDay())
            if (b.status == "confirmed" && !b.isSegment && !ids.contains(b.docId) && b.start.time() >= QTime(9, 0))
                ids << b.docId;
        QVERIFY(ids.size() >= 2);
        for (const QString &id : ids.mid(0, 2)) {
            QVariantMap fields = m_cloud->read(reservationPath(id))->fields;
            fields.insert("status", "pending");
            // Seeded on the server and not changed in the app, so the new status arrives as it
            // would from elsewhere, through the listener. Both are waited for before the first
            // click.
            m_cloud->seed(reservationPath(id), fields);
        }
        const QString accept = ids[0];
        const QString deny = ids[1];
        QVERIFY(waitFor(
            [&] {
                return s.block(accept) && s.block(accept)->status == "pending" && s.block(deny) &&
                       s.block(deny)->status == "pending";
            },
            10000));
        // Scrolls the card into view and returns its marker. The target is one hour above the
        // start's hour: with a first visible hour of 7 and a start at 9:30, that is (9 - 7 - 1),
        // one hour's height. An early start would give a negative offset, so it is held at zero.
        // The reservation must exist in the controller, and the queued work must run before the
        // rectangle is asked for.
        auto marker = [&](const QString &id) {
            const QDateTime start = s.block(id)->start;
            s.controller().timelineScrollController.jumpTo(std::max(
                0.0, (start.time().hour() - s.controller().visibleStartHour - 1) * s.view().effectiveHourHeight()));
            processQueued();
            return s.statusMarker(id);
        };

        std::optional<QPoint> at = marker(accept);
        QVERIFY(at);
        QTest::mouseClick(&s.view(), Qt::LeftButton, {}, *at);
        QVERIFY(s.controller().selectedReservation && s.controller().selectedReservation->docId == accept);
        QVERIFY(processQueued());
        QVERIFY(!findWidget("quickStatusSheet"));

        QVERIFY(click(s.shell().headerStrip()->focusToggle()));
        QVERIFY(s.shell().state().focusMode);
        // The marker is looked up afresh, since entering focus mode changes the space the lanes
        // have and the old point may no longer hit the card.
        at = marker(accept);
        QVERIFY(at);
        const QVariantMap before = m_cloud->read(reservationPath(accept))->fields;
        QTest::mouseClick(&s.view(), Qt::LeftButton, {}, *at);
        QCOMPARE(waitForWidget<QLabel>("quickStatusTitle")->text(), QStringLiteral("Promijeni status"));
        auto *confirm = findWidget<QPushButton>("quickStatus_confirmed");
        auto *refuse = findWidget<QPushButton>("quickStatus_denied");
        QVERIFY(confirm && confirm->isEnabled() && refuse && refuse->isEnabled());
        // Both entries use the same object name for their label, so each search is limited to its
        // own button.
        QCOMPARE(findWidget<QLabel>("quickStatusLabel", confirm)->text(), QStringLiteral("Prihvati"));
        QCOMPARE(findWidget<QLabel>("quickStatusLabel", refuse)->text(), QStringLiteral("Odbij"));
        QVERIFY(click(confirm));
        QVERIFY(waitFor([&] { return m_cloud->read(reservationPath(accept))->fields.value("status") == "confirmed"; },
                        10000));
        QVariantMap after = m_cloud->read(reservationPath(accept))->fields;
        QVERIFY(after.value("updatedAt") != before.value("updatedAt"));
        QVariantMap expected = before;
        // Takes the two expected changes out of both maps at once; what is left shows that
        // accepting wrote nothing else.
        for (QVariantMap *m : {&after, &expected}) {
            m->remove("status");
            m->remove("updatedAt");
        }
        QCOMPARE(after, expected);
        QVERIFY(waitFor([&] { return s.snack() == QString::fromUtf8("Status → Prihvati"); }));
        QVERIFY(waitFor([&] { return s.block(accept) && s.block(accept)->status == "confirmed"; }, 10000));

        at = marker(deny);
        QVERIFY(at);
        QTest::mouseClick(&s.view(), Qt::LeftButton, {}, *at);
        QVERIFY(click(waitForWidget("quickStatus_denied")));
        QVERIFY(
            waitFor([&] { return m_cloud->read(reservationPath(deny))->fields.value("status") == "denied"; }, 10000));
        QVERIFY(waitFor([&] { return s.snack() == QString::fromUtf8("Status → Odbij"); }));
        // An empty marker means that no lane has a card for the reservation any more. The document
        // itself still exists, with the status "denied".
        QVERIFY(waitFor([&] { return !s.statusMarker(deny); }, 10000));
        QVERIFY(s.shell().state().focusMode);
    }

    // A service for two employees at once takes its start and its pair from the slot engine and
    // lands on both lanes as one reservation.
    void generatedTwoEmployeeBooking() {
        m_cloud = std::make_unique<TestCloud>();
        seedDualDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        QSet<QString> before;
        for (const auto &b : s.controller().reservations) before.insert(b.docId);
        QVERIFY(s.longPress(0, 7 * 60 + 20));
        QVERIFY(click(findWidget("manualSelectionActions", s.page.get())));
        QVERIFY(click(waitForWidget("manualActionReserve")));
        QVERIFY(click(waitForWidget("serviceTile_duo-feniranje")));
        QPushButton *primary = waitForWidget<QPushButton>("sheetPrimary");
        QVERIFY(waitFor([&] { return primary->isEnabled(); }));
        QVERIFY(click(primary));
        QVERIFY(click(waitForWidget("generatedRow_0", nullptr, 10000)));
        const QString firstRow = findWidget<QLabel>("rowLine_0", findWidget("generatedRow_0"))->text();
        QVERIFY(click(findWidget("generatedConfirm")));
        QString created;
        QVERIFY(waitFor(
            [&] {
                for (const auto &b : s.controller().reservations)
                    if (!before.contains(b.docId)) created = b.docId;
                return !created.isEmpty();
            },
            10000));
        const QVariantMap doc = m_cloud->read(reservationPath(created))->fields;
        QVERIFY(doc.value("dualEmployee").toBool());
        // The pair is stored in order: the first of `employeeIds` is also the reservation's
        // `employeeId`. The two must differ, since one person cannot fill both places.
        const QStringList pair = doc.value("employeeIds").toStringList();
        QCOMPARE(pair.size(), 2);
        QVERIFY(pair[0] != pair[1]);
        QCOMPARE(doc.value("employeeId").toString(), pair[0]);
        const QDateTime start = doc.value("startAt").value<docs::Timestamp>().toDateTime();
        QVERIFY(firstRow.contains(start.toString("HH:mm")));
        // The length comes from the service, 30 minutes, and not from the quarter of an hour
        // selected on the lane.
        QCOMPARE(doc.value("endAt").value<docs::Timestamp>().toDateTime(), start.addSecs(30 * 60));
        // One card on each of the two lanes.
        QVERIFY(waitFor(
            [&] {
                // The controller holds one block for each employee under the same document id. The
                // wait goes on until the employees of these blocks are exactly the pair, so a
                // single card, or one on a third lane, is not enough.
                QSet<QString> lanes;
                for (const auto &b : s.controller().reservations)
                    if (b.docId == created) lanes.insert(b.employeeId);
                return lanes == QSet<QString>(pair.cbegin(), pair.cend());
            },
            10000));
        QVERIFY(waitFor([&] { return !s.selection().isComplete(); }));

        // With only the lane's employee left for the service there is no pair: a message, nothing written.
        const QString laneEmployee = s.laneEmployee(0);
        QVariantMap list = m_cloud->read(kBusinessPath + "/employees/list")->fields;
        QVariantMap emps = list.value("emps").toMap();
        // Switches the service off for everyone except the employee of lane 0. As in the seed, the
        // nested maps are copies and have to be put back level by level.
        for (auto it = emps.begin(); it != emps.end(); ++it) {
            if (it.key() == laneEmployee) continue;
            QVariantMap e = it->toMap();
            QVariantMap overrides = e.value("serviceOverrides").toMap();
            overrides.insert("duo-feniranje", QVariantMap{{"enabled", false}});
            e.insert("serviceOverrides", overrides);
            *it = e;
        }
        list.insert("emps", emps);
        m_cloud->seed(kBusinessPath + "/employees/list", list);
        // The list counts blocks, and the pair's booking added two. Both were waited for above; a
        // count taken earlier could grow by a late second card and look like a new booking.
        const int count = int(s.controller().reservations.size());
        QVERIFY(s.longPress(0, 7 * 60 + 20));
        platform::Snackbar::clear(s.page.get());
        QVERIFY(click(findWidget("manualSelectionActions", s.page.get())));
        QVERIFY(click(waitForWidget("manualActionReserve")));
        QVERIFY(click(waitForWidget("serviceTile_duo-feniranje")));
        primary = waitForWidget<QPushButton>("sheetPrimary");
        QVERIFY(waitFor([&] { return primary->isEnabled(); }));
        QVERIFY(click(primary));
        QVERIFY(waitFor(
            [&] { return s.snack() == QString::fromUtf8("Nema vremena u kojem su dva radnika istovremeno slobodna."); },
            10000));
        // The search for a pair comes up empty, so the message replaces the list of times. The
        // selection stays, and once the requests have finished the number of blocks is still the
        // same.
        QVERIFY(!findWidget("manualGeneratedTimesSheet"));
        QVERIFY(testsupport::waitForRequests(s.ctx.context().firestore(), &s.ctx.context().auth()));
        QCOMPARE(int(s.controller().reservations.size()), count);
        QVERIFY(s.selection().isComplete());
    }

    // A press is acted on for the block it landed on, wherever the lane has put it since:
    // another desk's change that arrives before the release lays the lane out anew. Pressed
    // card removed: the release does nothing (its old place lay past the lane's end). A card
    // before it removed: the release opens the pressed one, not the one now at its old place.
    void pressOutlivesAnotherDesksChange_data() {
        QTest::addColumn<bool>("onStatus");       // pressed on the status strip, not the body
        QTest::addColumn<bool>("removePressed");  // else the card before it goes
        QTest::newRow("body, the pressed card removed") << false << true;
        QTest::newRow("body, an earlier card removed") << false << false;
        QTest::newRow("status strip, the pressed card removed") << true << true;
        QTest::newRow("status strip, an earlier card removed") << true << false;
    }
    void pressOutlivesAnotherDesksChange() {
        QFETCH(bool, onStatus);
        QFETCH(bool, removePressed);
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        const auto &lanes = s.view().overlay().lanes();
        int lane = -1;
        // Three cards are the least that works: when an earlier card goes, the pressed one at
        // index 1 needs a card before it to be removed and one after it to move into its place.
        for (int l = 0; l < lanes.size() && lane < 0; ++l)
            if (lanes[l].cards.size() >= 3) lane = l;
        QVERIFY(lane >= 0);
        // For the removed card the last one is pressed, so its index no longer exists after the
        // new layout. In the other case index 1 is pressed and index 0 removed, so the pressed
        // card moves to index 0 and another takes index 1.
        const int pressedIndex = removePressed ? int(lanes[lane].cards.size()) - 1 : 1;
        // A copy, because the lanes are laid out anew while the button is down and the card it
        // came from may no longer be there.
        const ReservationBlock pressed = lanes[lane].cards[pressedIndex].block();
        const QString removed = removePressed ? pressed.docId : lanes[lane].cards[0].block().docId;
        // The card that takes the pressed one's place is another reservation.
        if (!removePressed) QVERIFY(lanes[lane].cards[2].block().docId != pressed.docId);
        s.controller().timelineScrollController.jumpTo(std::max(
            0.0, (pressed.start.time().hour() - s.controller().visibleStartHour - 1) * s.view().effectiveHourHeight()));
        QVERIFY(processQueued());
        const QRectF card = s.view().cardRect(lane, pressedIndex);
        // The status strip runs along the right edge and is hit two pixels inside it; the body is
        // hit twelve pixels from the left, well away from the strip.
        const QPoint at = onStatus ? QPoint(int(card.right()) - 2, int(card.center().y()))
                                   : QPoint(int(card.left()) + 12, int(card.center().y()));
        // The scroll above must really have brought the card into view, or the press would miss it
        // and the rows that expect nothing to open would pass for the wrong reason.
        QVERIFY(s.view().rect().contains(at));

        QTest::mousePress(&s.view(), Qt::LeftButton, {}, at);
        // A second client on the same server plays the other desk. Its delete reaches the page
        // only through the live listener, and the button is released only after the removed card
        // has left the lanes.
        const std::unique_ptr<docs::Firestore> otherDesk = m_cloud->newClient();
        await(otherDesk->doc(reservationPath(removed)).remove());
        QVERIFY(waitFor([&] { return !s.onLanes(removed); }, 10000));
        QTest::mouseRelease(&s.view(), Qt::LeftButton, {}, at);
        QVERIFY(processQueued());
        if (removePressed) {
            QVERIFY(!s.controller().selectedReservation);
            // The side panel must stay on its list as well; a release that still opened something
            // could switch the panel without leaving a selected reservation.
            QCOMPARE(s.controller().sideMode, DesktopSideMode::list);
        } else {
            QVERIFY(s.controller().selectedReservation);
            QCOMPARE(s.controller().selectedReservation->docId, pressed.docId);
        }
    }

    void focusModeAndSidePanel() {
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        // The context owns this controller, not the page, so the reference is still good at the
        // end of the test after the page has been destroyed.
        auto &shell = s.ctx.context().get<shell::DesktopShellController>();
        auto *toolbar = findWidget("calendarToolbar", s.page.get());
        QVERIFY(s.shell().sidePanel()->isVisible());
        QCOMPARE(s.shell().sidePanel()->width(), 256);  // 0.168 x 1400 is below the least width
        QVERIFY(s.shell().resizeHandle()->isVisible());

        // Dragging the handle to the left widens the panel; a double click resets it.
        auto *handle = s.shell().resizeHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(4, 100));
        // Built by hand so that the move carries the held left button. From x = 4 to x = -36 is 40
        // pixels to the left, and the panel lies to the right of the handle, so 256 becomes 296.
        QMouseEvent move(QEvent::MouseMove, QPointF(-36, 100), handle->mapToGlobal(QPointF(-36, 100)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(-36, 100));
        QVERIFY(waitFor([&] { return s.shell().sidePanel()->width() == 296; }));
        QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(4, 100));
        QVERIFY(waitFor([&] { return s.shell().sidePanel()->width() == 256; }));

        auto *toggle = s.shell().headerStrip()->focusToggle();
        QCOMPARE(toggle->toolTip(), QStringLiteral("Fokus mod"));
        QVERIFY(click(toggle));
        QVERIFY(shell.calendarFullScreen.value());
        QCOMPARE(toggle->toolTip(), QStringLiteral("Izlaz iz fokusa"));
        QVERIFY(!s.shell().sidePanel()->isVisible());
        QVERIFY(!s.shell().resizeHandle()->isVisible());
        QVERIFY(toolbar && !toolbar->isVisible());
        // A selection's bar stays hidden in focus mode of the standard layout.
        QVERIFY(s.longPress(1, 7 * 60 + 20));
        QVERIFY(!s.shell().selectionBar()->isVisible());

        pressKey(s.page->window(), Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !s.shell().state().focusMode; }));
        QVERIFY(!shell.calendarFullScreen.value());
        QVERIFY(s.shell().sidePanel()->isVisible());
        QVERIFY(s.shell().selectionBar()->isVisible());
        QVERIFY(toolbar->isVisible());
        // Escape outside focus mode leaves the calendar as it is.
        pressKey(s.page->window(), Qt::Key_Escape);
        QVERIFY(processQueued());
        QVERIFY(!s.shell().state().focusMode);
        QVERIFY(s.selection().isComplete());

        // Closing the screen in focus mode gives the shell its sidebar back.
        QVERIFY(click(toggle));
        QVERIFY(shell.calendarFullScreen.value());
        // Destroys the page while the mode is on. From here on `toggle`, `handle` and `toolbar`
        // point to widgets that are gone, so only the controller may be asked.
        s.page.reset();
        QVERIFY(!shell.calendarFullScreen.value());
    }

    void denseFocusKeepsTheSidePanel() {
        Screen s(*m_cloud, true);
        QVERIFY(s.showWednesday());
        // Starts from the collapsed panel, 54 pixels wide, to show that entering focus mode in the
        // dense layout opens it again and does not keep the narrow form.
        s.controller().toggleSideCollapsed();
        QVERIFY(waitFor([&] { return s.shell().sidePanel()->width() == 54; }));
        QVERIFY(!s.shell().resizeHandle()->isVisible());
        QVERIFY(findWidget("hubManualCalls", s.page.get())->isVisible());
        s.shell().toggleCalendarFocusMode();
        QVERIFY(!s.controller().sideCollapsed);
        QVERIFY(s.shell().sidePanel()->isVisible());
        QCOMPARE(s.shell().sidePanel()->width(), 204);  // 256 x 0.8, rounded down
        QVERIFY(s.longPress(1, 7 * 60 + 20));
        // The standard layout hides this bar in focus mode; the dense one keeps both the side
        // panel and the bar.
        QVERIFY(s.shell().selectionBar()->isVisible());
        savePicture(s.page.get(), "desktop_calendar_focus_dense_light");
    }

    void wheelScrollsTheDayStrip() {
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        auto *strip = findWidget<QScrollArea>("calendarDayStrip", s.page.get());
        QVERIFY(strip);
        strip->horizontalScrollBar()->setValue(0);
        QVERIFY(strip->horizontalScrollBar()->maximum() > 0);
        // The return value says whether the strip used the signal: a turn of 100 downwards moves
        // it 100 pixels to the right, while a signal without any movement is refused and left to
        // others.
        QVERIFY(s.shell().headerStrip()->handlePointerSignal(QPoint(0, -100), QPoint()));
        QCOMPARE(strip->horizontalScrollBar()->value(), 100);
        QVERIFY(!s.shell().headerStrip()->handlePointerSignal(QPoint(), QPoint()));
        // Far more than the strip is long, so the value has to stop at the scroll bar's maximum.
        s.shell().headerStrip()->handlePointerSignal(QPoint(0, -100000), QPoint());
        QCOMPARE(strip->horizontalScrollBar()->value(), strip->horizontalScrollBar()->maximum());
        // A wheel turn over the strip.
        strip->horizontalScrollBar()->setValue(0);
        QWidget *viewport = strip->viewport();
        // Only the angle is filled in, as with an ordinary mouse wheel; the pixel distance is
        // empty. One notch is 120 units and moves the strip 120 pixels. The controller's own
        // offset has to follow the scroll bar.
        QWheelEvent wheel(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        QCOMPARE(strip->horizontalScrollBar()->value(), 120);
        QCOMPARE(s.controller().dayStripScrollController.offset(), 120.0);
        // And over a chip.
        QWidget *chip = s.shell().headerStrip()->chips().last();
        // A chip is a widget of its own and receives the wheel first, so the turn has to reach the
        // strip from there as well. The opposite notch brings it back from 120 to 0.
        QWheelEvent overChip(QPointF(5, 5), chip->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chip, &overChip);
        QCOMPARE(strip->horizontalScrollBar()->value(), 0);
    }

    // The mouse drags the day strip like a finger, over a chip without tapping it; a click still
    // selects its day, and the chips of another month drag as well.
    void dragScrollsTheDayStrip() {
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        auto *strip = findWidget<QScrollArea>("calendarDayStrip", s.page.get());
        QScrollBar *bar = strip->horizontalScrollBar();
        QVERIFY(waitFor([&] { return bar->maximum() > 100; }));
        QVERIFY(processQueued());  // the strip's first jump to the selected day
        // The local point stays at the chip's centre and only the global position moves, so the
        // drag has to be measured globally. The first step is tiny, dx / 40 in whole numbers: -2
        // for a drag of -100. The second goes the full way. The strip must end up moved by the
        // whole 100, with the small first step neither lost nor counted twice.
        auto dragOver = [&](QAbstractButton *chip, int dx, Qt::MouseButton button) {
            const QPoint at = chip->rect().center();
            const QPointF global = chip->mapToGlobal(QPointF(at));
            QTest::mousePress(chip, button, {}, at);
            for (const int step : {dx / 40, dx}) {
                QMouseEvent move(QEvent::MouseMove, QPointF(at), global + QPointF(step, 0), Qt::NoButton, button,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(chip, &move);
            }
            QTest::mouseRelease(chip, button, {}, at);
        };
        bar->setValue(0);
        // The March strip starts at Monday the 10th, so index 4 is Friday the 14th; the object
        // name confirms it.
        QAbstractButton *friday = s.shell().headerStrip()->chips().at(4);
        QCOMPARE(friday->objectName(), "dayChip_" + kMonday.addDays(4).toString(Qt::ISODate));
        dragOver(friday, -100, Qt::LeftButton);
        QCOMPARE(bar->value(), 100);
        QCOMPARE(s.controller().dayStripScrollController.offset(), 100.0);
        // The press began on the button, so a drag has to take its pressed state away; otherwise
        // the release would count as a tap and select Friday.
        QVERIFY(!friday->isDown());
        QVERIFY(processQueued());
        QCOMPARE(s.controller().selectedDay, kWednesday);  // the drag tapped no day
        // A change of the controller leaves a strip alone while the selected chip is in view, and
        // brings the chip back when the owner dragged it away.
        const QString other = s.controller().employees.last().id;
        // Switching an employee makes the controller announce a change that has nothing to do with
        // the day. The second call undoes it, so the same kind of change is tried once with the
        // selected chip in view and once with it scrolled away.
        s.controller().toggleEmployee(other);
        QVERIFY(processQueued());
        QCOMPARE(bar->value(), 100);
        bar->setValue(bar->maximum());
        s.controller().toggleEmployee(other);
        QVERIFY(waitFor([&] { return bar->value() == 124; }, 10000));  // Wednesday, third in the strip
        bar->setValue(100);
        // Dragging to the right goes back: 100 less 60 is 40. The right button then tries another
        // 50 and must leave the strip at 40.
        dragOver(friday, 60, Qt::LeftButton);
        QCOMPARE(bar->value(), 40);
        dragOver(friday, -50, Qt::RightButton);
        QCOMPARE(bar->value(), 40);

        QTest::mouseClick(friday, Qt::LeftButton, {}, friday->rect().center());
        QVERIFY(waitFor([&] { return s.controller().selectedDay == kMonday.addDays(4); }));

        s.controller().selectMonth(QDate(2025, 4, 1));
        QVERIFY(waitFor([&] {
            // The chips are fetched again because another month has its own; `friday` belongs to
            // March and must not be used after this.
            const auto chips = s.shell().headerStrip()->chips();
            return !chips.isEmpty() && chips.first()->day() == QDate(2025, 4, 1);
        }));
        // The strip needs more than 300 pixels of travel, so that the drag of 200 is not cut short
        // by its end. Choosing the month also selected its first day, and dragging over the chip
        // of the 2nd must not change that.
        QVERIFY(waitFor([&] { return bar->value() == 0 && bar->maximum() > 300; }));
        dragOver(s.shell().headerStrip()->chips().at(1), -200, Qt::LeftButton);
        QCOMPARE(bar->value(), 200);
        QCOMPARE(s.controller().selectedDay, QDate(2025, 4, 1));
    }

    void employeesFilterSheet_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void employeesFilterSheet() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        TestContext ctx(*m_cloud);
        const l10n::AppLocalizations &l10n = *ctx.context().localizations();
        QWidget window;
        window.resize(900, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With no employees the task finishes without showing a sheet, so it is already done when
        // collect() returns.
        QVERIFY(collect(showEmployeesFilterSheet(&window, l10n, {}, {"a"}))->done);  // nothing to choose

        // The sort order decides first: Mirza has 0, the other two share 1 and are ordered by
        // name. A plain comparison of characters would put "Zana" before "ana", since capitals
        // come first.
        const QHash<QString, EmployeeMini> employees{
            {"z", mini("z", "Zana", 1)}, {"a", mini("a", "ana", 1)}, {"m", mini("m", "Mirza", 0)}};
        // "gone" matches none of the employees shown. The count is the size of the chosen set, so
        // ana and this id make 2, and choosing Zana makes 3.
        const QSet<QString> mine{"a", "gone"};
        auto answer = collect(showEmployeesFilterSheet(&window, l10n, employees, mine));
        auto *sheet = waitForWidget<detail::EmployeesFilterSheet>("employeesFilterSheet");
        QVERIFY(sheet);
        QStringList order;
        for (const auto &e : sheet->choice().order) order << e.id;
        QCOMPARE(order, (QStringList{"m", "a", "z"}));  // Zana after ana, whatever the case
        QCOMPARE(findWidget<QLabel>("employeesFilterCount")->text(), QStringLiteral("2 od 3"));
        QCOMPARE(findWidget<QLabel>("employeesFilterTitle")->text(), QStringLiteral("Radnici"));
        QVERIFY(!findWidget("employeesFilterRefresh"));  // no refresh without a reload to run
        auto *zana = findWidget<detail::EmployeeTile>("employeeTile_z");
        QCOMPARE(zana->markProgress(), 0.0);
        QVERIFY(click(zana));
        QCOMPARE(findWidget<QLabel>("employeesFilterCount")->text(), QStringLiteral("3 od 3"));
        // The same tile turns its mark to the tick instead of being drawn anew.
        QCOMPARE(findWidget<detail::EmployeeTile>("employeeTile_z"), zana);
        QVERIFY(zana->isSelected() && zana->isMarkAnimating());
        QVERIFY(zana->markProgress() < 1);  // on its way, not there at once
        QVERIFY(waitFor([&] { return !zana->isMarkAnimating(); }));
        QCOMPARE(zana->markProgress(), 1.0);
        // The picture is taken only after the animations have ended, so that it comes out the same
        // on each run.
        QVERIFY(waitForAnimations(&window));
        savePicture(&window, QStringLiteral("desktop_calendar_employees_filter_%1").arg(dark ? "dark" : "light"));
        QVERIFY(click(findWidget("employeesFilterApply")));
        QVERIFY(waitFor([&] { return answer->done; }));
        QCOMPARE(*answer->value, (QSet<QString>{"a", "gone", "z"}));  // a foreign id stays
        QCOMPARE(mine, (QSet<QString>{"a", "gone"}));

        answer = collect(showEmployeesFilterSheet(&window, l10n, employees, mine));
        // Choosing all puts the listed employees in place of the old set, so "gone" is no longer
        // in it. Taking Mirza out again leaves ana and Zana, which is what the sheet returns.
        QVERIFY(click(waitForWidget("employeesFilterAll")));
        QVERIFY(waitFor([] { return findWidget<QLabel>("employeesFilterCount")->text() == "3 od 3"; }));
        for (const char *id : {"m", "a", "z"})
            QVERIFY(findWidget<detail::EmployeeTile>(QStringLiteral("employeeTile_") + id)->isSelected());
        QVERIFY(click(findWidget("employeeTile_m")));
        QVERIFY(waitFor([] { return findWidget<QLabel>("employeesFilterCount")->text() == "2 od 3"; }));
        QVERIFY(click(findWidget("employeesFilterApply")));
        QVERIFY(waitFor([&] { return answer->done; }));
        QCOMPARE(*answer->value, (QSet<QString>{"a", "z"}));

        answer = collect(showEmployeesFilterSheet(&window, l10n, employees, mine));
        QVERIFY(click(waitForWidget("employeesFilterNone")));
        QVERIFY(!findWidget<detail::EmployeeTile>("employeeTile_a")->isSelected());
        QVERIFY(click(findWidget("employeesFilterApply")));
        QVERIFY(waitFor([&] { return answer->done; }));
        // Applying an empty choice gives a value that holds an empty set. It differs from leaving
        // the sheet, which gives no value at all, so callers must not treat the two alike.
        QVERIFY(answer->value && answer->value->isEmpty());

        answer = collect(showEmployeesFilterSheet(&window, l10n, employees, mine));
        QVERIFY(click(waitForWidget("employeeTile_a")));
        QVERIFY(click(findWidget("employeesFilterBack")));
        QVERIFY(waitFor([&] { return answer->done; }));
        // Ana was tapped before going back, but the change is dropped with the sheet. Closing the
        // overlay from outside ends the task in the same way, so whoever waits for it is not left
        // hanging.
        QVERIFY(!answer->value);
        answer = collect(showEmployeesFilterSheet(&window, l10n, employees, mine));
        QVERIFY(waitForWidget("employeesFilterSheet"));
        platform::ModalOverlay::dismissAll();
        QVERIFY(waitFor([&] { return answer->done; }));
        QVERIFY(!answer->value);
    }

    // The refresh button runs the caller's reload once at a time, spins meanwhile and reports a
    // failed reload; its tooltip follows the language ("sr" has its own word).
    void employeesFilterRefresh_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("error");
        QTest::newRow("bs") << "bs" << QString::fromUtf8("Osvježi")
                            << QString::fromUtf8("Greška: Exception: Nema mreže");
        QTest::newRow("en") << "en"
                            << "Refresh"
                            << "Error: Exception: Nema mreže";
        QTest::newRow("sr") << "sr" << QString::fromUtf8("Osveži")
                            << QString::fromUtf8("Greška: Exception: Nema mreže");
        QTest::newRow("sr_Latn") << "sr_Latn" << QString::fromUtf8("Osvježi")
                                 << QString::fromUtf8("Greška: Exception: Nema mreže");
    }
    void employeesFilterRefresh() {
        QFETCH(QString, language);
        QFETCH(QString, tooltip);
        QFETCH(QString, error);
        std::unique_ptr<l10n::AppLocalizations> l10n;
        // Each language is its own class, so the test builds the one it needs and does not depend
        // on the application's setting. The object must outlive the sheet, which is why it is held
        // here.
        if (language == "en") l10n = std::make_unique<l10n::AppLocalizationsEn>();
        else if (language == "sr") l10n = std::make_unique<l10n::AppLocalizationsSr>();
        else if (language == "sr_Latn") l10n = std::make_unique<l10n::AppLocalizationsSrLatn>();
        else l10n = std::make_unique<l10n::AppLocalizationsBs>();
        QWidget window;
        window.resize(900, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RefreshGate gate;
        QPointer<RefreshGate> held(&gate);
        const QHash<QString, EmployeeMini> employees{{"a", mini("a", "Ana", 0)}};
        auto answer =
            collect(showEmployeesFilterSheet(&window, *l10n, employees, {"a"}, [held] { return heldRefresh(held); }));
        auto *refresh = waitForWidget<detail::GhostIconButton>("employeesFilterRefresh");
        QVERIFY(refresh);
        QCOMPARE(refresh->toolTip(), tooltip);
        QVERIFY(click(refresh));
        // The reload starts within the click itself, with no wait in between, and then stops at
        // the gate. That makes the busy state something the test can look at for as long as it
        // likes.
        QCOMPARE(gate.calls, 1);
        QVERIFY(refresh->isBusy());
        auto *spinner = refresh->findChild<platform::CircularProgress *>();
        QVERIFY(spinner && spinner->isVisible());
        if (language == "bs") savePicture(&window, "desktop_calendar_employees_filter_refreshing_light");
        QVERIFY(click(refresh));  // taps while it runs are ignored
        QCOMPARE(gate.calls, 1);
        gate.open();
        QVERIFY(waitFor([&] { return !refresh->isBusy(); }));
        QVERIFY(!spinner->isVisible());
        QVERIFY(!answer->done);  // the sheet stays open with the owner's choice

        // Set before the tap, because the refresh reads it when it starts. The failure travels as
        // an exception out of the reload, and the sheet shows it in a snackbar with the language's
        // own word for an error.
        gate.fail = true;
        QVERIFY(click(refresh));
        QCOMPARE(gate.calls, 2);
        gate.open();
        QVERIFY(waitFor([&] { return !refresh->isBusy(); }));
        auto *snack = platform::Snackbar::current(&window);
        QVERIFY(waitFor([&] { return (snack = platform::Snackbar::current(&window)) != nullptr; }));
        QCOMPARE(snack->text(), error);
        QVERIFY(click(findWidget("employeesFilterApply")));
        QVERIFY(waitFor([&] { return answer->done; }));
        // Neither the successful nor the failed reload changed what was chosen, so applying
        // returns the set the sheet was opened with.
        QCOMPARE(*answer->value, QSet<QString>{"a"});
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pictures() {
        QFETCH(bool, dark);
        // The theme is applied before the page is built, so the widgets are created with it
        // already in force.
        core::applyAppTheme(dark);
        Screen s(*m_cloud);
        QVERIFY(s.showWednesday());
        QVERIFY(s.longPress(1, 7 * 60 + 20));
        // A click on the same lane extends the selection to the quarter it falls in: 08:10 lies
        // between 08:00 and 08:15, so the range becomes 07:15 to 08:15.
        QTest::mouseClick(&s.view(), Qt::LeftButton, {}, s.view().pointForMinute(1, 8 * 60 + 10).toPoint());
        QCOMPARE(*s.selection().endMinute, 8 * 60 + 15);
        QVERIFY(processQueued());
        const QString look = dark ? "dark" : "light";
        savePicture(s.page.get(), "desktop_calendar_selection_" + look);
        QVERIFY(click(findWidget("manualSelectionActions", s.page.get())));
        QVERIFY(waitForWidget("manualActionsSheet"));
        QVERIFY(waitForAnimations(s.page.get()));
        savePicture(s.page.get(), "desktop_calendar_actions_sheet_" + look);
        // Each sheet is closed, and the closing carried out, before the next one opens; otherwise
        // the next picture would show the two on top of each other.
        platform::ModalOverlay::dismissAll();
        QVERIFY(processQueued());
        ReservationBlock pending = s.controller().reservationsForSelectedDay().first();
        // Changes the copy only, which is enough for the sheet to offer the entries of a pending
        // reservation. The server keeps the old status, and the sheet is closed without choosing
        // anything.
        pending.status = "pending";
        s.shell().quickStatusPicker(pending);
        QVERIFY(waitForWidget("quickStatusSheet"));
        QVERIFY(waitForAnimations(s.page.get()));
        savePicture(s.page.get(), "desktop_calendar_quick_status_" + look);
        platform::ModalOverlay::dismissAll();
        QVERIFY(processQueued());
        s.shell().toggleCalendarFocusMode();
        QVERIFY(processQueued());
        savePicture(s.page.get(), "desktop_calendar_focus_" + look);
    }
};

ZD_REGISTER_TEST(TestDesktopCalendarActions)

#include "shared/base/business_path.h"
#include "tst_desktop_calendar_actions.moc"
