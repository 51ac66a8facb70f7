// The desktop calendar over the demo salon on the real backend, the clock on the demo week's
// Monday: the calendar tab builds it, Wednesday shows every lane with its cards and the day's
// figures, a tap opens a card and a long press marks free time, a dragged segment dropped on
// another lane moves there while foreign or refused drops do nothing; and its pictures.
#include "cloud/cli/demo_seed.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/calendar_router_page.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/day/calendar_header_strip.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "features/calendar/day/calendar_timeline_panel.h"
#include "features/calendar/day/calendar_toolbar.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/ui/snackbar.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

using namespace testsupport;
using namespace calendar;

namespace {

// Serves both as the demo seed's "today" and as the date the clock is pinned to in init(), so the
// seeded week and the calendar's own idea of today agree. Moving one without the other would leave
// showWednesday() looking at the wrong days.
const QDate kWeekMonday(2025, 3, 10);
const QDate kWeekWednesday = kWeekMonday.addDays(2);
const QString kDemoCity = QStringLiteral("business_banja_luka");
const QString kDemoBusiness = QStringLiteral("demo-salon");

// Stored times have to be timestamp values, not text, so a QDateTime is wrapped before it goes
// into a seeded document.
QVariant stampOf(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// The demo documents and the account share the same owner address. CalendarScreen signs in with
// that account, so both halves are needed before a screen can be built.
void seedDemoSalon(TestCloud &cloud) {
    cloud::DemoSeed::Options options;
    options.ownerEmail = kOwner;
    options.today = kWeekMonday;
    cloud.seedAll(cloud::DemoSeed::documents(options));
    createAccount(cloud.server(), kOwner, kPassword);
}

// One reservation document can appear as several blocks, for example one per segment, so blocks
// are counted by distinct docId. Two blocks of one document and one of another give 2, the number
// the total figure is compared with.
int uniqueDocs(const QList<ReservationBlock> &blocks) {
    QSet<QString> ids;
    for (const auto &b : blocks) ids.insert(b.docId);
    return int(ids.size());
}

// A segmented reservation of `employee` on Wednesday at 07:15-07:45, before the demo's hours.
void seedSegment(TestCloud &cloud, const QString &employee, const QString &name) {
    const QDateTime start(kWeekWednesday, QTime(7, 15));
    const QString day = kWeekWednesday.toString(Qt::ISODate);
    // One key for each quarter hour taken, in the form employee|day|time. The half hour from 07:15
    // to 07:45 takes two: 07:15 and 07:30.
    const QVariantList keys{employee + "|" + day + "|07:15", employee + "|" + day + "|07:30"};
    // The times, the plan's single entry and both key lists describe the same half hour of the
    // same employee, so keep them in step when changing one. The markup in the client's name is
    // deliberate: the tooltip check looks for it in escaped form.
    cloud.seed(kDemoCity + "/" + kDemoBusiness + "/reservations_slots/SEG1",
               {{"reservationId", "SEG1"},
                {"status", "confirmed"},
                {"employeeId", employee},
                {"employeeName", name},
                {"primaryEmployeeId", employee},
                {"dateYmd", day},
                {"usedSlotsDocId", day},
                {"clientName", "Vera <b>V</b>"},
                {"startAt", stampOf(start)},
                {"endAt", stampOf(start.addSecs(1800))},
                {"segmentedservices", true},
                {"segmentPlan", QVariantList{QVariantMap{{"kind", "active"},
                                                         {"employeeId", employee},
                                                         {"employeeName", name},
                                                         {"segmentName", "Boja"},
                                                         {"startAt", stampOf(start)},
                                                         {"endAt", stampOf(start.addSecs(1800))}}}},
                {"usedSlotKeys", keys},
                {"usedSlotKeysByEmployee", QVariantMap{{employee, keys}}}});
}

// Signs in and shows the desktop page at a fixed size. When the sign-in fails, page stays null and
// the accessors below would dereference it, so a test calls showWednesday() under QVERIFY first,
// which returns false in that case.
struct CalendarScreen {
    explicit CalendarScreen(TestCloud &cloud, bool dense = false) : ctx(cloud) {
        if (!ctx.signIn(kOwner)) return;
        page = std::make_unique<CalendarSlotsDesktopPage>(
            ctx.context(), CalendarSlotsDesktopValues{base::BusinessPath::fromCityCollection(kDemoCity, kDemoBusiness),
                                                      "Demo", "frizerski-salon", "Frizerski salon", dense});
        // A fixed size keeps card positions and saved pictures comparable between runs.
        page->resize(1400, 900);
        page->show();
    }
    CalendarSlotsDesktopShell &shell() const { return *page->shell(); }
    CalendarSlotsDesktopController &controller() const { return shell().controller(); }
    TimelineDayView &view() const { return *shell().timelinePanel()->dayView(); }
    // Waits twice: first until loading has ended with at least one reservation present, then,
    // after the day is chosen, until the first lane has a card. Tests that index into lanes and
    // cards right away rely on the second wait.
    bool showWednesday() {
        if (!page || !waitFor([&] { return !controller().loading && !controller().reservations.isEmpty(); }, 10000))
            return false;
        controller().selectDay(kWeekWednesday);
        return waitFor(
            [&] { return !view().overlay().lanes().isEmpty() && !view().overlay().lanes().first().cards.isEmpty(); });
    }
    // The lane's index among those currently shown, or -1 when the employee has none. Indexes
    // shift when the employee filter changes, so look them up again after such a change.
    int laneOf(const QString &employeeId) const {
        const auto &lanes = view().overlay().lanes();
        for (int i = 0; i < lanes.size(); ++i)
            if (lanes[i].employee.id == employeeId) return i;
        return -1;
    }
    // Sends the enter, move and drop of `mime` at `pos`; whether the drop was accepted.
    bool drop(QMimeData *mime, const QPointF &pos) {
        // The events go straight to the view, without a system drag loop, in the order Qt would
        // deliver them: enter, move, drop.
        QDragEnterEvent enter(pos.toPoint(), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &enter);
        QDragMoveEvent move(pos.toPoint(), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &move);
        // Read between the move and the drop, while the drag is still over the view. The result
        // needs both a highlighted lane and an accepted drop, so a drop taken without a highlight
        // counts as refused.
        const bool highlighted = view().hoveredDropLane() >= 0;
        QDropEvent dropEvent(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &dropEvent);
        return highlighted && dropEvent.isAccepted();
    }

    // Declared before page, so it is destroyed after it: the page is built on this context and
    // must not outlive it.
    TestContext ctx;
    std::unique_ptr<CalendarSlotsDesktopPage> page;
};

}  // namespace

// Each test gets its own cloud, seeded in init() and dropped in cleanup(), so a reservation
// changed by one test is not seen by the next. As the class uses Q_OBJECT inside a .cpp file, its
// .moc has to be included at the end.
class TestDesktopCalendarScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;

private slots:
    void init() {
        // Set before the cloud is seeded and any page is built, so nothing in the test reads the
        // machine's own date.
        platform::Clock::setNowForTesting([] { return QDateTime(kWeekMonday, QTime(8, 30)); });
        m_cloud = std::make_unique<TestCloud>();
        seedDemoSalon(*m_cloud);
    }
    void cleanup() {
        // pictures() can leave the dark theme on, and the theme is application-wide, so the light
        // one is put back for whichever test runs next.
        core::applyAppTheme(false);
        m_cloud.reset();
        // Passes an empty function, so the pinned Monday does not carry over into other tests.
        platform::Clock::setNowForTesting({});
    }

    // Goes through the router page instead of CalendarScreen, to check that an owner's sign-in
    // leads to the desktop calendar with the demo business.
    void calendarTabBuildsTheCalendar() {
        TestContext ctx(*m_cloud);
        QVERIFY(ctx.signIn(kOwner));
        CalendarRouterPage router(ctx.context());
        router.resize(1200, 800);
        router.show();
        // The cast gives null if the router shows any other page, which the next check turns into
        // a failure instead of a crash.
        auto *page = qobject_cast<CalendarSlotsDesktopPage *>(router.content());
        QVERIFY(page);
        QCOMPARE(page->shell()->values().business.businessId(), kDemoBusiness);
        QVERIFY(waitFor([&] { return !page->shell()->controller().loading; }, 10000));
        QVERIFY(findWidget<QWidget>(QStringLiteral("timelineDayView"), &router)->isVisible());
    }

    void wednesdayShowsAllLanesAndCards() {
        CalendarScreen s(*m_cloud);
        QVERIFY(s.showWednesday());
        const auto &c = s.controller();
        // With no stored filter each employee has a lane, so the two counts must match.
        QCOMPARE(s.view().overlay().lanes().size(), c.employees.size());
        QList<ReservationBlock> wednesday = c.reservationsForSelectedDay();
        int cards = 0;
        for (const auto &lane : s.view().overlay().lanes()) {
            QVERIFY2(!lane.cards.isEmpty(), qPrintable(lane.employee.id));
            cards += lane.cards.size();
        }
        // The sum over the lanes equals the day's blocks, so no block is lost or drawn twice.
        // Cards are blocks, which is why this number may be higher than the total figure checked
        // next.
        QCOMPARE(cards, wednesday.size());
        auto *total = findWidget<QLabel>(QStringLiteral("kpiTotalValue"), s.page.get());
        QCOMPARE(total->text(), QString::number(uniqueDocs(wednesday)));
        // The seeded Wednesday holds nothing but confirmed reservations as far as the figures
        // count, so both labels show the same number.
        QCOMPARE(findWidget<QLabel>(QStringLiteral("kpiConfirmedValue"), s.page.get())->text(), total->text());
        QVERIFY(findWidget<QLabel>(QStringLiteral("expectedAmount"), s.page.get())->text().endsWith(" KM"));

        // A tap on a card opens it; a long press on free time marks one snap step there.
        const QRectF card = s.view().cardRect(0, 0);
        // Taps 20 pixels in from the card's left edge at half its height, well inside the card.
        QTest::mouseClick(&s.view(), Qt::LeftButton, {}, QPoint(int(card.left() + 20), int(card.center().y())));
        QVERIFY(c.selectedReservation);
        QCOMPARE(c.selectedReservation->docId, s.view().overlay().lanes()[0].cards[0].block().docId);
        QCOMPARE(c.sideMode, DesktopSideMode::details);
        // Opening a card also scrolls the timeline to it. That animation has to end before
        // jumpTo(0), otherwise it could move the timeline again and the point computed for 07:20
        // would lie on another time.
        QVERIFY(waitFor([&] { return !c.timelineScrollController.isAnimating(); }));
        s.controller().timelineScrollController.jumpTo(0);
        const QPointF early = s.view().pointForMinute(1, 7 * 60 + 20);
        // The button stays down while the test waits, since it is the holding that makes the
        // selection. Releasing earlier would turn the gesture into a plain tap.
        QTest::mousePress(&s.view(), Qt::LeftButton, {}, early.toPoint());
        QVERIFY(waitFor([&] { return s.shell().state().selection().isComplete(); }, 10000));
        QTest::mouseRelease(&s.view(), Qt::LeftButton, {}, early.toPoint());
        // 07:20 is rounded down to its quarter hour, so the selection runs from 435 to 450 minutes
        // after midnight, that is 07:15 to 07:30, on the lane under the pointer.
        QCOMPARE(*s.shell().state().selection().startMinute, 7 * 60 + 15);
        QCOMPARE(*s.shell().state().selection().endMinute, 7 * 60 + 30);
        QCOMPARE(*s.shell().state().selection().employeeId, s.view().overlay().lanes()[1].employee.id);
    }

    // A reservation that changes repaints only part of its lane; the pixels are those of a
    // timeline painted afresh.
    void changedReservationPaintsLikeAFreshTimeline() {
        CalendarScreen s(*m_cloud);
        QVERIFY(s.showWednesday());
        // Paints the whole timeline once, so that what is marked dirty afterwards comes from the
        // changed reservation.
        s.view().grab();
        // A copy, because the lanes are rebuilt when the change arrives. The demo's second lane
        // needs at least three cards on this day.
        const ReservationBlock target = s.view().overlay().lanes()[1].cards[2].block();
        const QString path = kDemoCity + "/" + kDemoBusiness + "/reservations_slots/" + target.docId;
        // Starts from the stored fields and alters the status alone: the card keeps its place and
        // size and differs just in its look.
        QVariantMap fields = m_cloud->read(path)->fields;
        fields.insert("status", "done");
        m_cloud->seed(path, fields);
        QVERIFY(waitFor([&] {
            for (const auto &b : s.controller().reservations)
                if (b.docId == target.docId) return b.status == "done";
            return false;
        }));
        const QRect changed = s.view().lastDirtyRegion().boundingRect();
        QVERIFY(!changed.isEmpty());
        // A repaint as tall as the lane would mean that the whole lane was redrawn for one card.
        QVERIFY(changed.height() < s.view().laneRect(1).height());
        const QImage partial = s.view().grab().toImage();
        // Drops what the view has kept from earlier painting, so the second picture owes nothing
        // to the partial one.
        s.view().resetState();
        const QImage fresh = s.view().grab().toImage();
        QCOMPARE(partial, fresh);
    }

    // The day strip and the employees dropdown drive the timeline.
    void headerStripChangesDayAndLanes() {
        CalendarScreen s(*m_cloud);
        QVERIFY(s.showWednesday());
        // Chips are found by date: here the name is dayChip_2025-03-13.
        auto *thursday = findWidget<detail::DesktopDayChip>(
            "dayChip_" + kWeekWednesday.addDays(1).toString(Qt::ISODate), s.page.get());
        QVERIFY(thursday);
        QCOMPARE(thursday->weekdayText(), QString::fromUtf8("ČET"));
        auto *wednesday =
            findWidget<detail::DesktopDayChip>("dayChip_" + kWeekWednesday.toString(Qt::ISODate), s.page.get());
        // Wednesday's chip must have finished fading in first, so that its later fall to 0 starts
        // from a settled state.
        QVERIFY(waitFor([&] { return wednesday->selectedness() == 1.0; }, 10000));
        QTest::mouseClick(thursday, Qt::LeftButton);
        // Checked without waiting: the click changes the controller's day and the view's data at
        // once, and just the chips' look takes time.
        QCOMPARE(s.controller().selectedDay, kWeekWednesday.addDays(1));
        QCOMPARE(s.view().data().day, kWeekWednesday.addDays(1));
        // The chips change their look over 180 ms, not at once.
        QVERIFY(thursday->isSelectedDay() && thursday->selectedness() < 1);
        QVERIFY(waitFor([&] { return thursday->selectedness() == 1.0 && wednesday->selectedness() == 0.0; }, 10000));

        const int all = int(s.controller().employees.size());
        QVERIFY(all >= 2);
        auto *dropdown = findWidget<QToolButton>(QStringLiteral("employeesDropdown"), s.page.get());
        QCOMPARE(dropdown->text(), QStringLiteral("(%1/%1)").arg(all));
        QTest::mouseClick(dropdown, Qt::LeftButton);
        auto *menu = qobject_cast<detail::EmployeesDropdownButton *>(dropdown)->menu();
        QVERIFY(menu);
        const QList<EmployeeMini> employees = s.controller().employees;
        // Unticks the employees one by one, leaving the first. With three employees the text goes
        // from (3/3) to (1/3).
        for (int i = 1; i < all; ++i) {
            auto *check = menu->findChild<QCheckBox *>("employeeCheck_" + employees[i].id);
            QVERIFY(check);
            QTest::mouseClick(check, Qt::LeftButton);
            // Lets queued updates run before the next box is looked up, so each click meets the
            // menu in its current state.
            QVERIFY(testsupport::processQueued());
        }
        QCOMPARE(dropdown->text(), QStringLiteral("(1/%1)").arg(all));
        QCOMPARE(s.view().overlay().lanes().size(), 1);
        // The last lane stays.
        QTest::mouseClick(menu->findChild<QCheckBox *>("employeeCheck_" + employees[0].id), Qt::LeftButton);
        QVERIFY(testsupport::processQueued());
        QCOMPARE(dropdown->text(), QStringLiteral("(1/%1)").arg(all));
        QVERIFY(menu->findChild<QCheckBox *>("employeeCheck_" + employees[0].id)->isChecked());
        // A tap beside the box, on the name, ticks the employee as well.
        auto *row = menu->findChild<QAbstractButton *>("employeeRow_" + employees[1].id);
        QVERIFY(row);
        // Ten pixels from the row's right edge lies on the name's side, away from the check box.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 10, row->height() / 2));
        QVERIFY(testsupport::processQueued());
        QCOMPARE(dropdown->text(), QStringLiteral("(2/%1)").arg(all));
        QVERIFY(menu->findChild<QCheckBox *>("employeeCheck_" + employees[1].id)->isChecked());
    }

    void segmentDropMovesItToTheOtherLane() {
        CalendarScreen s(*m_cloud);
        QVERIFY(s.showWednesday());
        const EmployeeMini first = s.controller().visibleEmployees().at(0);
        const EmployeeMini second = s.controller().visibleEmployees().at(1);
        // Seeded after the screen has loaded, so the segment arrives through the live update and
        // the wait below is needed.
        seedSegment(*m_cloud, first.id, first.displayName);
        // Searches the controller's current list on each call and returns a copy, because that
        // list changes with live updates and a kept reference could go stale.
        auto segment = [&]() -> std::optional<ReservationBlock> {
            for (const auto &b : s.controller().reservations)
                if (b.docId == "SEG1") return b;
            return std::nullopt;
        };
        QVERIFY(waitFor([&] { return segment().has_value(); }));
        QVERIFY(segment()->isSegment);
        // The client's name in the card's tooltip is text, escaped, never markup.
        const int own = s.laneOf(first.id);
        int segCard = -1;
        for (int i = 0; i < s.view().overlay().lanes()[own].cards.size(); ++i)
            if (s.view().overlay().lanes()[own].cards[i].block().docId == "SEG1") segCard = i;
        QVERIFY(segCard >= 0);
        const QPoint onCard = s.view().cardRect(own, segCard).center().toPoint() - QPoint(20, 0);
        // Sends the tooltip request directly, with local and global positions, instead of hovering
        // and waiting for Qt's delay.
        QHelpEvent help(QEvent::ToolTip, onCard, s.view().mapToGlobal(onCard));
        QCoreApplication::sendEvent(&s.view(), &help);
        QVERIFY(QToolTip::text().contains(QStringLiteral("Vera &lt;b&gt;V&lt;/b&gt;")));
        QVERIFY(!QToolTip::text().contains(QStringLiteral("<b>")));
        QToolTip::hideText();
        const int target = s.laneOf(second.id);
        // 07:20 lies inside the segment's own 07:15 to 07:45 span, and both points use the same
        // minute, so the lane is what differs between the two drops.
        const QPointF onTarget = s.view().pointForMinute(target, 7 * 60 + 20);
        const QPointF onOwn = s.view().pointForMinute(s.laneOf(first.id), 7 * 60 + 20);

        // Refused: its own lane, a block that is not a segment, and data that is not this view's drag.
        QVERIFY(!s.drop(s.view().dragMimeData(*segment()), onOwn));
        ReservationBlock plain;
        for (const auto &b : s.controller().reservationsForSelectedDay())
            if (!b.isSegment) plain = b;
        QVERIFY(!plain.docId.isEmpty());
        QVERIFY(!s.drop(s.view().dragMimeData(plain), onTarget));
        // Carries the right MIME type but a bare document id as its content, which shows that the
        // type alone is not enough for the view to accept a drop.
        QMimeData foreign;
        foreign.setData(TimelineDayView::dragMimeType(), "SEG1");
        QVERIFY(!s.drop(&foreign, onTarget));
        // Lets outstanding requests finish first. Otherwise a move wrongly started by one of the
        // refused drops could still be under way while the employee is compared.
        QVERIFY(testsupport::waitForRequests(s.ctx.context().firestore(), &s.ctx.context().auth()));
        QCOMPARE(segment()->employeeId, first.id);

        // Held here so the same data is still alive for the second drop at the end of the test.
        std::unique_ptr<QMimeData> mime(s.view().dragMimeData(*segment()));
        QVERIFY(s.drop(mime.get(), onTarget));
        // The new employee is read from the controller's blocks, so the wait covers the whole
        // round trip: the drop, the write and the update coming back.
        QVERIFY(waitFor([&] { return segment() && segment()->employeeId == second.id; }, 10000));
        QVERIFY(waitFor([&] { return platform::Snackbar::current(s.page.get()) != nullptr; }));
        // The same token is spent: dropping it again does nothing.
        QVERIFY(!s.drop(mime.get(), s.view().pointForMinute(s.laneOf(first.id), 7 * 60 + 20)));
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("dense");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("light dense") << false << true;
        QTest::newRow("dark dense") << true << true;
    }
    void pictures() {
        QFETCH(bool, dark);
        QFETCH(bool, dense);
        // Applied before the page is built, so its widgets start out in the wanted theme.
        core::applyAppTheme(dark);
        CalendarScreen s(*m_cloud, dense);
        QVERIFY(s.showWednesday());
        QVERIFY(testsupport::processQueued());
        // The four rows give four file names, for example desktop_calendar_dense_dark, so no
        // picture overwrites another.
        savePicture(
            s.page.get(),
            QStringLiteral("desktop_calendar_%1_%2").arg(dense ? "dense" : "standard", dark ? "dark" : "light"));
    }
};

ZD_REGISTER_TEST(TestDesktopCalendarScreens)

#include "shared/base/business_path.h"
#include "tst_desktop_calendar_screens.moc"
