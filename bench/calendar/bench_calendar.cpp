// The desktop calendar's day timeline on a busy day: 20 employee lanes with 40 reservations
// each, the screen 1600 x 1000, over the real local backend, with 150 pending reservations the
// next day in the side panel's list. Measures a full repaint, one changed reservation from the
// live listener's notification until its lane is repainted, one changed listed reservation
// until the side panel shows it, a move of the side panel's resize handle, and switching to
// another day whose data the listener holds already (wall-clock time).
#include "../bench_table.h"
#include "core/app_context.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/day/calendar_side_panel.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "features/calendar/day/calendar_timeline_panel.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"
#include "shared/base/business_path.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>

#include <QtWidgets/QApplication>
#include <ctime>

using namespace calendar;

namespace {

// The first of the two seeded days and the one the fixed clock stands on. The constants below
// build on each other, so their order matters: kPath joins kCity and kBusiness when the program
// starts.
const QDate kDay(2025, 3, 10);
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBusiness = QStringLiteral("bench");
const QString kPath = kCity + QLatin1Char('/') + kBusiness;
constexpr int kLanes = 20;
constexpr int kPerLane = 40;
// The next day's first reservations of the first lanes wait for approval: the side panel's list.
constexpr int kPendingLanes = 15;
constexpr int kPendingPerLane = 10;
// 15 lanes with 10 reservations each make 150. The side panel's measurement starts only once the
// panel lists exactly this many.
constexpr int kPending = kPendingLanes * kPendingPerLane;

// Day index 0 is kDay and has no pending reservations, so the changes measured on the timeline and
// those measured in the side panel touch different documents.
bool pendingOne(int d, int lane, int n) { return d == 1 && lane < kPendingLanes && n < kPendingPerLane; }

// CPU time of this thread in microseconds: the work itself, steady on a busy machine.
double threadCpuMicros() {
    // Work handed to other threads is not in this figure, nor is time spent waiting; the
    // wall-clock samples taken beside it include both.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// Gives the same fields for the same arguments, so a measuring round that builds a seeded
// reservation again differs from it only in the status or the client name it sets.
QVariantMap reservation(const QString &id, int lane, int n, const QDate &day, const QString &status) {
    // Starts are 21 minutes apart and each reservation lasts 20, so those of one lane never
    // overlap. The last one, n = 39, starts 819 minutes after 7:00, at 20:39, and ends at 20:59,
    // within the visible hours 7 to 21 set in main.
    const QDateTime start(day, QTime(7, 0).addSecs(n * 21 * 60));
    QVariantMap m{{"reservationId", id},
                  {"status", status},
                  {"employeeId", QStringLiteral("e%1").arg(lane)},
                  {"employeeName", QStringLiteral("Radnik %1").arg(lane)},
                  {"clientName", QStringLiteral("Klijent %1-%2").arg(lane).arg(n)},
                  {"startAt", ts(start)},
                  {"endAt", ts(start.addSecs(20 * 60))},
                  {"isManualClient", n % 3 == 0},
                  {"services", QVariantList{QVariantMap{{"name", QString::fromUtf8("Šišanje")}, {"price", 20}}}},
                  {"totalPrice", 20}};
    if (n % 7 == 0) m.insert("equipmentIds", QVariantList{"fen"});
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 3 : 60;
    // Fixes the clock at 6:00 on kDay, an hour before the first reservation, so the run does not
    // depend on the date or time it is started.
    platform::Clock::setNowForTesting([] { return QDateTime(kDay, QTime(6, 0)); });

    testsupport::TestCloud cloud;
    QVariantMap emps;
    const QVariantMap everyDay{{"enabled", true}, {"start", "08:00"}, {"end", "20:00"}};
    QVariantMap days;
    for (const char *d : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"})
        days.insert(QString::fromLatin1(d), everyDay);
    // The keys e0 to e19 must match the employeeId that reservation() writes, as that is what ties
    // a reservation to its employee.
    for (int i = 0; i < kLanes; ++i)
        emps.insert(QStringLiteral("e%1").arg(i), QVariantMap{{"displayName", QStringLiteral("Radnik %1").arg(i)},
                                                              {"sortOrder", i},
                                                              {"color", qint64(0xFF2060A0 + i * 0x0A0A)},
                                                              {"availability", QVariantMap{{"days", days}}}});
    QList<QPair<QString, QVariantMap>> docs{{kPath, {{"name", "Bench"}}},
                                            {kPath + "/employees/list", {{"emps", emps}}}};
    for (int d = 0; d < 2; ++d)
        for (int lane = 0; lane < kLanes; ++lane)
            for (int n = 0; n < kPerLane; ++n) {
                // The id is day, lane and number, for example r1_3_7. The measuring loops below
                // put the same ids together to change documents that exist already.
                const QString id = QStringLiteral("r%1_%2_%3").arg(d).arg(lane).arg(n);
                docs.append(
                    {kPath + "/reservations_slots/" + id,
                     reservation(id, lane, n, kDay.addDays(d), pendingOne(d, lane, n) ? "pending" : "confirmed")});
            }
    cloud.seedAll(docs);

    testsupport::TestContext ctx(cloud);
    // The settings are stored before the shell is built, so they are in place when it is
    // constructed.
    ctx.context().settings().setInt(QStringLiteral("cal_max_visible_employees"), 15);
    ctx.context().settings().setInt(QStringLiteral("cal_visible_start_hour"), 7);
    ctx.context().settings().setInt(QStringLiteral("cal_visible_end_hour"), 21);
    auto &listener = ctx.context().get<SlotGlobalListener>();
    QElapsedTimer clock;
    qint64 notified = 0;
    double notifiedCpu = 0;
    // Connected before the shell exists. Qt calls slots in the order of connection, so these
    // stamps are taken before any slot the shell connects to this signal itself, and the later
    // figures include that work.
    QObject::connect(&listener, &SlotGlobalListener::changed, [&] {
        notified = clock.nsecsElapsed();
        notifiedCpu = threadCpuMicros();
    });

    CalendarSlotsDesktopShell shell(ctx.context(),
                                    {base::BusinessPath::fromCityCollection(kCity, kBusiness), "Bench", "", "", false});
    TimelineDayView &view = *shell.timelinePanel()->dayView();
    shell.resize(1620, 1150);
    shell.show();
    // Both days must be there, 2 * 20 * 40 = 1600 reservations, since the day switches further
    // down are meant to find their data loaded.
    const bool ready = testsupport::waitFor(
        [&] { return !shell.controller().loading && shell.controller().reservations.size() == 2 * kLanes * kPerLane; },
        60000);
    if (!ready) {
        qWarning("the calendar did not load");
        return 1;
    }
    shell.controller().selectDay(kDay);
    testsupport::processQueued();
    // The timeline itself 1600 x 1000, below the toolbar.
    shell.resize(shell.size() + (QSize(1600, 1000) - view.size()));
    testsupport::processQueued();
    // One paint outside the timing, so that the first sample does not carry the cost of painting
    // at the new size for the first time.
    view.repaint();

    bench::Samples full, fullCpu;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMicros();
        // repaint() paints before it returns, whereas update() would only queue the paint and
        // leave it out of the sample.
        view.repaint();
        fullCpu.add(threadCpuMicros() - c0);
        full.add(t.nsecsElapsed() / 1000.0);
    }
    // Read here because the count follows the latest paint, and the rounds below paint again.
    const int painted = view.paintedCards();
    // The same with the lanes' layer thrown away: every visible lane's cards painted again.
    bench::Samples cold;
    int coldPainted = 0;
    for (int r = 0; r < rounds; ++r) {
        view.resetState();
        // Taken after the reset, so only the painting is measured and not the throwing away.
        const double c0 = threadCpuMicros();
        view.repaint();
        cold.add(threadCpuMicros() - c0);
        coldPainted = view.paintedCards();
    }

    // One reservation changes on the server; from the listener's notification to its lane painted.
    bench::Samples change, changeCpu, changeRebuild;
    qint64 lanePainted = 0;
    // Connected after the shell was built, so it runs after the slots the shell connected in its
    // constructor. The CPU time since the first handler's stamp is therefore the work of the slots
    // between the two; the lane is then painted at once instead of waiting for the event loop.
    const QMetaObject::Connection lanePaint = QObject::connect(&listener, &SlotGlobalListener::changed, [&] {
        changeRebuild.add(threadCpuMicros() - notifiedCpu);
        view.repaint(view.lastDirtyRegion());
        lanePainted = clock.nsecsElapsed();
        changeCpu.add(threadCpuMicros() - notifiedCpu);
    });
    // The notification and paint stamps both come from this one timer, so it must not be restarted
    // between them; their difference is the sample.
    clock.start();
    for (int r = 0; r < rounds; ++r) {
        // Cycles through numbers 10 to 29 of lane 5. The status flips after each pass of 20:
        // rounds 0 to 19 write "done" over the seeded "confirmed", rounds 20 to 39 write
        // "confirmed" again, so every round is a real change.
        const QString id = QStringLiteral("r0_5_%1").arg(10 + r % 20);
        const qint64 before = lanePainted;
        cloud.seed(kPath + "/reservations_slots/" + id,
                   reservation(id, 5, 10 + r % 20, kDay, (r / 20) % 2 ? "confirmed" : "done"));
        // A round that times out ends the loop but keeps the samples so far; only a failure in the
        // first round leaves none, and main then returns 1.
        if (!testsupport::waitFor([&] { return lanePainted != before; }, 10000)) break;
        change.add((lanePainted - notified) / 1000.0);
    }
    const QRect dirty = view.lastDirtyRegion().boundingRect();
    // Without this the forced lane repaint would also run inside the side panel's timings. The
    // first handler stays connected, as the side panel's samples start from its stamps.
    QObject::disconnect(lanePaint);

    // One listed reservation changes on the server: from the listener's notification until the
    // side panel's list shows it (the panel updates on the next turn of the event loop).
    CalendarSidePanel &side = *shell.sidePanelView();
    if (!testsupport::waitFor([&] { return side.shownEntries().size() == kPending; }, 10000)) {
        qWarning("the side panel did not list the pending reservations");
        return 1;
    }
    bench::Samples sideChange, sideChangeCpu;
    qint64 sideDone = 0;
    double sideDoneCpu = 0;
    QObject::connect(&side, &CalendarSidePanel::rebuilt, [&] {
        sideDone = clock.nsecsElapsed();
        sideDoneCpu = threadCpuMicros();
    });
    for (int r = 0; r < rounds; ++r) {
        // Goes through the lanes first and then the numbers: round 17 is lane 2, number 1. The 60
        // rounds of a full run therefore change 60 different reservations.
        const int lane = r % kPendingLanes, n = (r / kPendingLanes) % kPendingPerLane;
        const QString id = QStringLiteral("r1_%1_%2").arg(lane).arg(n);
        QVariantMap fields = reservation(id, lane, n, kDay.addDays(1), "pending");
        // The round number makes the name new each time, so the text can be recognised when the
        // panel shows it.
        const QString client = QStringLiteral("Klijent %1 (%2)").arg(id).arg(r);
        fields.insert("clientName", client);
        cloud.seed(kPath + "/reservations_slots/" + id, fields);
        const qint64 before = sideDone;
        const bool shown = testsupport::waitFor(
            [&] {
                // A rebuild alone is not enough, as it may still show the old name. The wait goes
                // on until the entry with this id carries the new one, and also while the entry is
                // missing from the list.
                if (sideDone == before) return false;
                for (const ReservationBlock &b : side.shownEntries())
                    if (b.docId == id) return b.clientLine.contains(client);
                return false;
            },
            10000);
        if (!shown) break;
        sideChange.add((sideDone - notified) / 1000.0);
        sideChangeCpu.add(sideDoneCpu - notifiedCpu);
    }

    // Moves of the resize handle, back and forth: the move's own handling (the new width set on
    // the screen's row), and with it the layouts that width sets, in which the timeline lays its
    // cards out again at the new lane width (the repaint that follows is the full repaint above).
    QWidget *handle = shell.resizeHandle();
    const QPointF grip(4, 100);
    // The events go straight to the handle through sendEvent, which returns only after they are
    // handled. The press has to come first, since the moves are meant as part of a drag.
    QMouseEvent press(QEvent::MouseButtonPress, grip, handle->mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    bench::Samples handleMove, handleMoveCpu, handleLayoutCpu;
    for (int r = 0; r < rounds; ++r) {
        // Even rounds use x = 4 - 6 = -2 and odd rounds x = 4. The global position is worked out
        // anew each round, because the handle itself may have moved.
        const QPointF at(grip.x() + ((r % 2) ? 0 : -6), grip.y());
        // A move has no button that caused it, hence NoButton, while the left button is reported
        // as held down.
        QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMicros();
        QCoreApplication::sendEvent(handle, &move);
        handleMoveCpu.add(threadCpuMicros() - c0);
        handleMove.add(t.nsecsElapsed() / 1000.0);
        // Delivers only the layout requests already posted. Other queued events wait for
        // processQueued() below, outside the timing. The start stamp is the move's own, so this
        // figure includes the move.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        handleLayoutCpu.add(threadCpuMicros() - c0);
        testsupport::processQueued();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, grip, handle->mapToGlobal(grip), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    testsupport::processQueued();

    bench::Samples switching, switchingCpu, switchingLayout;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMicros();
        // Round 0 goes to the next day and round 1 back to kDay. As kDay is selected before the
        // loop, every round really changes the day.
        shell.controller().selectDay(kDay.addDays((r + 1) % 2));
        switchingLayout.add(threadCpuMicros() - c0);
        view.repaint();
        switchingCpu.add(threadCpuMicros() - c0);
        switching.add(t.nsecsElapsed() / 1000.0);
    }
    const int switchPainted = view.paintedCards();

    bench::Table table({"operation", "lanes x reservations", "wall median", "wall p90", "CPU median", "goal"});
    // arg() fills the lowest numbered marker left, not the first in the text, so the painted count
    // goes to %3 although %4 and %5 stand before it.
    const QString size = QStringLiteral("%1 x %2 (view %4 x %5, %3 cards repainted)")
                             .arg(kLanes)
                             .arg(kPerLane)
                             .arg(painted)
                             .arg(view.width())
                             .arg(view.height());
    table.add({"full repaint, lanes painted again", QStringLiteral("%1 cards painted").arg(coldPainted), "", "",
               bench::ms(cold.median()), ""});
    table.add({"full repaint", size, bench::ms(full.median()), bench::ms(full.percentile(0.9)),
               bench::ms(fullCpu.median()), "< 8 ms"});
    table.add({"one changed reservation to its lane repainted",
               QStringLiteral("lane area %1 x %2").arg(dirty.width()).arg(dirty.height()), bench::ms(change.median()),
               bench::ms(change.percentile(0.9)), bench::ms(changeCpu.median()), "< 4 ms"});
    table.add({"  of which the controller, figures, header and lanes' layout", "", "", "",
               bench::ms(changeRebuild.median()), ""});
    // The 150 in this label is fixed text; it has to be changed by hand together with the kPending
    // constants. The size column shows the real count.
    table.add({"one live change with the side panel's list of 150 entries",
               QStringLiteral("%1 entries").arg(side.shownEntries().size()), bench::ms(sideChange.median()),
               bench::ms(sideChange.percentile(0.9)), bench::ms(sideChangeCpu.median()), "< 4 ms"});
    table.add({"a move of the resize handle", QStringLiteral("panel %1 wide").arg(shell.sidePanel()->width()),
               bench::ms(handleMove.median()), bench::ms(handleMove.percentile(0.9)), bench::ms(handleMoveCpu.median()),
               "< 2 ms"});
    table.add({"  with the layouts it sets (the timeline's cards at the new lane width)", "", "", "",
               bench::ms(handleLayoutCpu.median()), ""});
    table.add({"switching day (data in the listener)", QStringLiteral("%1 cards painted").arg(switchPainted),
               bench::ms(switching.median()), bench::ms(switching.percentile(0.9)), bench::ms(switchingCpu.median()),
               "< 30 ms"});
    table.add(
        {"  of which the screen's rebuild and the lanes' layout", "", "", "", bench::ms(switchingLayout.median()), ""});
    // The timeline keeps the backdrop of the last few days: only the first switch paints it.
    table.add({"  the first switch (the other day's backdrop painted too)", "1 sample", bench::ms(switching.us.front()),
               "", bench::ms(switchingCpu.us.front()), ""});
    table.print();
    platform::Clock::setNowForTesting({});
    // Fails only when one of the two live change measurements has no sample. Missed goals do not
    // affect the exit code.
    return change.us.empty() || sideChange.us.empty() ? 1 : 0;
}
