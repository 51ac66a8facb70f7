// The desktop calendar's action rules without a screen: the free-time selection of a lane
// (long press, taps that extend or cut, the drag handler, a block running past midnight), the
// client values and the reservation and block payloads of a manual booking, the generated
// times' inputs (business period, employees list, segmented step), the quick status entries and
// the drag of the day strip (which pointers drag, a tap versus a drag, the limits).

#include "features/calendar/day/desktop_date_strip_drag.h"
#include "features/calendar/day/desktop_layout_rules.h"
#include "features/calendar/day/desktop_quick_status_action.h"
#include "features/calendar/day/manual_booking_values.h"
#include "features/calendar/day/manual_selection_rules.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using namespace calendar::detail;

namespace {

// The weekday matters: generatedInputs expects the key "fri" for this date, and segmentedStep
// stores its working days under that key.
const QDate kRulesDay(2025, 3, 7);  // a Friday

ReservationBlock block(const QString &employee, int startMin, int endMin, const QString &status = "confirmed",
                       const QDate &endDay = kRulesDay) {
    ReservationBlock b;
    // The id comes from the start minute, so two blocks starting at the same minute would share
    // it.
    b.docId = QStringLiteral("r%1").arg(startMin);
    b.employeeId = employee;
    b.status = status;
    b.start = QDateTime(kRulesDay, QTime(startMin / 60, startMin % 60));
    // QTime has no 24:00, so 1440 and 0 both become 00:00. A block to midnight therefore needs the
    // next day as endDay: 1380 and 0 with the following date run from 23:00 to midnight.
    b.end = QDateTime(endDay, QTime((endMin % 1440) / 60, endMin % 60));
    return b;
}

// Builds a complete selection. The ends are taken as given, without snapping, so callers pass
// minutes that already lie on a step.
ManualSelection sel(int lo, int hi, const QString &employee = "A") {
    ManualSelection s;
    s.selecting = true;
    s.employeeId = employee;
    s.startMinute = lo;
    s.endMinute = hi;
    s.day = kRulesDay;
    return s;
}

// The gesture rows use the default step of 15 minutes, which is what their expected ranges are
// worked out with.
SelectionInput input(const QString &employee, bool dense, QList<ReservationBlock> blocks = {}, int step = 15) {
    SelectionInput in;
    in.employeeId = employee;
    in.step = step;
    in.dayBlocks = blocks;
    in.selectedDay = kRulesDay;
    in.dense = dense;
    return in;
}

// "-" for no selection, "mode" for selection mode without a range, else "lo-hi@employee".
QString describe(const ManualSelection &s) {
    // The optional fields are read only after isComplete, since dereferencing an empty optional is
    // undefined.
    if (!s.isComplete()) return s.selecting ? QStringLiteral("mode") : QStringLiteral("-");
    return QStringLiteral("%1-%2@%3").arg(*s.startMinute).arg(*s.endMinute).arg(*s.employeeId);
}

// Id, name and price are fixed, so services built here differ just in their minutes and in whether
// those minutes count.
booking::ServicePick service(int minutes, bool affects = true) {
    booking::ServicePick p;
    p.id = "s1";
    p.name = "Šišanje";
    p.durationMin = minutes;
    p.price = 20;
    p.affectsDuration = affects;
    return p;
}

}  // namespace

// Qt Test pairs a slot with the _data slot of the same name and runs it once per row, reading the
// row through QFETCH. The tests share no state: each builds its inputs from the helpers above, so
// their order does not matter and a row can be added or removed alone.
class TestDesktopActionsRules : public QObject {
    Q_OBJECT
private slots:
    void minutes() {
        // 607 holds 40 whole steps of 15, which gives 600.
        QCOMPARE(snapFloor(607, 15), 600);
        QCOMPARE(snapFloor(607, 0), 600);  // a step below 1 is 15
        // The result is also held within the day: 2000 would floor to 1980, past the end, and
        // becomes 1440.
        QCOMPARE(snapFloor(2000, 30), 1440);
        QCOMPARE(snapFloor(-7, 15), 0);
        QCOMPARE(clampMinute(-1), 0);
        QCOMPARE(fromMinuteOfDay(kRulesDay, 570), QDateTime(kRulesDay, QTime(9, 30)));
        // Minute 1440 is a valid end of a range and means 00:00 of the next day, so a selection or
        // block can reach the end of the day.
        QCOMPARE(fromMinuteOfDay(kRulesDay, 1440), QDateTime(kRulesDay.addDays(1), QTime(0, 0)));
    }

    void rangeFree_data() {
        QTest::addColumn<QList<ReservationBlock>>("blocks");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::addColumn<bool>("free");
        // A range without length counts as not free even with no blocks at all, so it can't be
        // booked.
        QTest::newRow("empty range") << QList<ReservationBlock>{} << 600 << 600 << false;
        // The ends are put in order before the check, so 615 to 600 is judged as 600 to 615 and
        // not as an empty range.
        QTest::newRow("reversed ends") << QList<ReservationBlock>{} << 615 << 600 << true;
        QTest::newRow("overlap") << QList<ReservationBlock>{block("A", 600, 630)} << 600 << 615 << false;
        // Ranges are half open: a block ending at 600 and a range starting at 600 don't overlap.
        // This lets bookings follow one another without a gap, and the next row checks the same at
        // the other end.
        QTest::newRow("touching end") << QList<ReservationBlock>{block("A", 540, 600)} << 600 << 615 << true;
        QTest::newRow("touching start") << QList<ReservationBlock>{block("A", 615, 660)} << 600 << 615 << true;
        QTest::newRow("other lane") << QList<ReservationBlock>{block("B", 600, 630)} << 600 << 615 << true;
        // Blocks with these statuses no longer hold their time. The last one has spaces and a
        // capital letter, so the status must be trimmed and lower-cased before it is compared.
        for (const char *s : {"cancelled", "canceled", "rejected", " Denied "})
            QTest::newRow(s) << QList<ReservationBlock>{block("A", 600, 630, s)} << 600 << 615 << true;
        QTest::newRow("pending counts") << QList<ReservationBlock>{block("A", 600, 630, "pending")} << 600 << 615
                                        << false;
        // A block to midnight ends at 1440, not at minute 0.
        QTest::newRow("block to midnight")
            << QList<ReservationBlock>{block("A", 1380, 0, "blocked", kRulesDay.addDays(1))} << 1410 << 1425 << false;
    }
    void rangeFree() {
        QFETCH(QList<ReservationBlock>, blocks);
        QFETCH(int, lo);
        QFETCH(int, hi);
        QFETCH(bool, free);
        // The lane is A in each row, so a block on B is the case of another lane.
        QCOMPARE(isRangeFree("A", lo, hi, blocks, kRulesDay), free);
    }

    // Each row: the selection before, the gesture, the lane, the minute, the layout and what
    // the selection is after it.
    void gestures_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("lane");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("dense");
        QTest::addColumn<QString>("after");
        // 607 floors to 600 and one step is selected. The reservation from 615 to 645 only touches
        // the end at 615, so the step is free.
        QTest::newRow("long press snaps") << "-"
                                          << "long"
                                          << "A" << 607 << false << "600-615@A";
        // 620 floors to 615, and 615 to 630 lies inside the reservation, so no selection comes
        // about.
        QTest::newRow("long press on busy time") << "-"
                                                 << "long"
                                                 << "A" << 620 << false << "-";
        // A long press starts over on the pressed lane: the range on A is dropped, not extended.
        // The tap rows further down show that a tap can't change lanes.
        QTest::newRow("long press moves lanes") << "540-600"
                                                << "long"
                                                << "B" << 607 << false << "600-615@B";
        QTest::newRow("standard tap without selection") << "-"
                                                        << "tap"
                                                        << "A" << 607 << false << "-";
        // In the dense layout a tap is enough to start a selection. 500 floors to 495, and one
        // step ends at 510.
        QTest::newRow("dense tap starts") << "-"
                                          << "tap"
                                          << "A" << 500 << true << "495-510@A";
        // The range is a single step, so cutting it leaves nothing. In the standard layout
        // selection mode stays on; the dense row after this one ends the mode too.
        QTest::newRow("tap at the only step empties") << "540-555"
                                                      << "tap"
                                                      << "A" << 540 << false << "mode";
        QTest::newRow("dense emptying leaves the mode") << "540-555"
                                                        << "tap"
                                                        << "A" << 540 << true << "-";
        // 570 is exactly the middle of 540 to 600, and the tie goes to the start. The tapped step
        // is cut away with what lies before it, so the range now begins at 585.
        QTest::newRow("half way cuts the start") << "540-600"
                                                 << "tap"
                                                 << "A" << 570 << false << "585-600@A";
        // 585 is nearer to the end, so the end moves back to the start of the tapped step and the
        // last 15 minutes go.
        QTest::newRow("near the end cuts the end") << "540-600"
                                                   << "tap"
                                                   << "A" << 585 << false << "540-585@A";
        // The end of a range is not part of it, so a tap at 600 counts as lying after it. The
        // tapped step is included and the range reaches 615, where it touches the reservation
        // without overlapping.
        QTest::newRow("tap after extends") << "540-600"
                                           << "tap"
                                           << "A" << 600 << false << "540-615@A";
        QTest::newRow("tap before extends") << "540-600"
                                            << "tap"
                                            << "A" << 510 << false << "510-600@A";
        // Reaching the step at 630 would make the range 540 to 645, across the reservation from
        // 615. The whole extension is refused; it is not shortened to the free part.
        QTest::newRow("extension over busy time") << "540-600"
                                                  << "tap"
                                                  << "A" << 630 << false << "540-600@A";
        QTest::newRow("tap on another lane") << "540-600"
                                             << "tap"
                                             << "B" << 600 << false << "540-600@A";
        QTest::newRow("dense tap on another lane") << "540-600"
                                                   << "tap"
                                                   << "B" << 600 << true << "540-600@A";
        // Once the mode is on but the range is empty, a tap does not begin a new one in the
        // standard layout.
        QTest::newRow("mode without range ignores taps") << "mode"
                                                         << "tap"
                                                         << "A" << 540 << false << "mode";
        // The drag runs between minute 500 and the 540 passed by the test body. The first floors
        // to 495, while 540 already lies on a step and stays.
        QTest::newRow("drag sets the range") << "mode"
                                             << "drag"
                                             << "A" << 500 << false << "495-540@A";
        QTest::newRow("drag needs the mode") << "-"
                                             << "drag"
                                             << "A" << 500 << false << "-";
        // A range that exists ties the drag to its lane, so a drag on B leaves the range on A
        // alone.
        QTest::newRow("drag on another lane") << "540-600"
                                              << "drag"
                                              << "B" << 500 << false << "540-600@A";
    }
    void gestures() {
        QFETCH(QString, before);
        QFETCH(QString, gesture);
        QFETCH(QString, lane);
        QFETCH(int, minute);
        QFETCH(bool, dense);
        QFETCH(QString, after);
        ManualSelection current;
        if (before == "mode") {
            current.selecting = true;
        } else if (before != "-") {
            const QStringList ends = before.split('-');
            // The text before the gesture carries no lane, so these ranges are on the default lane
            // A. The lone "-" is ruled out above, because splitting it would give two empty ends
            // that read as 0.
            current = sel(ends[0].toInt(), ends[1].toInt());
        }
        // A reservation on lane A 10:15-10:45 (the busy rows above hit it).
        const SelectionInput in = input(lane, dense, {block("A", 615, 645)});
        // An empty result means that the gesture changes nothing. That is why the current
        // selection is the one described below when next has no value.
        std::optional<ManualSelection> next;
        if (gesture == "long") next = selectionAfterLongPress(current, in, minute);
        if (gesture == "tap") next = selectionAfterTap(current, in, minute);
        // 540 is the other end of the dragged stretch in each drag row.
        if (gesture == "drag") next = selectionAfterDrag(current, in, minute, 540);
        QCOMPARE(describe(next.value_or(current)), after);
        // The day is not part of the described text, so it is checked on its own, and just for a
        // complete selection, where it must be set.
        if (next && next->isComplete()) QCOMPARE(*next->day, kRulesDay);
    }

    void label() {
        EmployeeMini ana;
        ana.id = "A";
        ana.displayName = "Ana";
        QCOMPARE(selectionLabel(sel(540, 630), kRulesDay, {ana}), QString::fromUtf8("09:00–10:30  •  Ana"));
        // X is not among the employees, so its id stands in for the name. The end at 1440 is shown
        // as 00:00.
        QCOMPARE(selectionLabel(sel(1425, 1440, "X"), kRulesDay, {ana}), QString::fromUtf8("23:45–00:00  •  X"));
        // Without a complete range the label is empty.
        QCOMPARE(selectionLabel(ManualSelection(), kRulesDay, {ana}), QString());
    }

    void clientValues() {
        booking::ExistingClientPick pick;
        pick.key = "manual_abc";
        // The blank name makes the client fall back to the e-mail as its name, in the trimmed and
        // lower-cased form checked below.
        pick.name = "  ";
        pick.email = "  Mina@X.BA ";
        pick.phone = " 061 ";
        pick.isManualClient = true;
        ManualClientValues v = clientValuesOf(pick, false);
        // Without an account the client is its key; the e-mail is kept trimmed and lower-cased.
        QCOMPARE(v.clientId.value_or(""), QStringLiteral("manual_abc"));
        QCOMPARE(v.clientEmail.value_or(""), QStringLiteral("mina@x.ba"));
        QCOMPARE(v.clientName, QStringLiteral("mina@x.ba"));
        QCOMPARE(v.clientPhone.value_or(""), QStringLiteral("061"));
        QVERIFY(!v.clientUid);
        QVERIFY(v.isManualClient);
        // A client with an account is identified by the uid, which wins over the key and is
        // trimmed as well.
        pick.clientUid = " uid1 ";
        QCOMPARE(clientValuesOf(pick, false).clientId.value_or(""), QStringLiteral("uid1"));
        // With neither name nor e-mail, a default name in the chosen language is used, and with
        // neither account nor key the client id stays empty rather than becoming an empty text.
        booking::ExistingClientPick nameless;
        QCOMPARE(clientValuesOf(nameless, false).clientName, QStringLiteral("Klijent"));
        QCOMPARE(clientValuesOf(nameless, true).clientName, QStringLiteral("Client"));
        QVERIFY(!clientValuesOf(nameless, true).clientId);
        QCOMPARE(guestClientValues(false).clientName, QStringLiteral("Guest"));
        QCOMPARE(guestClientValues(true).clientName, QStringLiteral("Gost"));
        QVERIFY(!guestClientValues(true).clientId);
        // isManualClient is left at its default on this pick; a client just added counts as manual
        // either way, and its key becomes its id.
        booking::ExistingClientPick added;
        added.key = "novi@x.ba";
        added.name = "Novi";
        added.email = "novi@x.ba";
        const ManualClientValues a = clientValuesOfAdded(added);
        QCOMPARE(a.clientId.value_or(""), QStringLiteral("novi@x.ba"));
        QVERIFY(a.isManualClient);
    }

    void payloads_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("affects");
        QTest::addColumn<int>("base");
        // The base duration is 0 when the service has minutes that count. Otherwise it is the
        // length of the chosen range, here 660 - 600 = 60, as the next two rows expect.
        QTest::newRow("ordinary service") << 45 << true << 0;
        QTest::newRow("duration does not count") << 45 << false << 60;
        QTest::newRow("zero minutes") << 0 << true << 60;
    }
    void payloads() {
        QFETCH(int, minutes);
        QFETCH(bool, affects);
        QFETCH(int, base);
        ManualBookingInputs in;
        in.business = base::BusinessPath::parse("business_sarajevo/b1");
        in.businessName = "Salon";
        in.employeeId = "A";
        in.day = kRulesDay;
        // The range is 10:00 to 11:00 whatever the service takes. In the row with 45 minutes the
        // reservation still ends at 11:00, because a booking straight on the lane follows the
        // selection.
        in.startMinute = 600;
        in.endMinute = 660;
        in.snapMinutes = 15;
        in.draft.services = {service(minutes, affects)};
        // A note of spaces counts as no note, so the payload's notes must stay unset.
        in.draft.note = "  ";
        in.client = guestClientValues(false);
        in.meta.chatEnabled = true;
        in.meta.cancelDeadlineHours = 12;
        const auto p = manualReservationPayload(in);
        QVERIFY(p);
        QCOMPARE(p->status, QStringLiteral("confirmed"));
        // The city is the part of the collection name after "business_".
        QCOMPARE(p->citySlug, QStringLiteral("sarajevo"));
        QCOMPARE(p->start, QDateTime(kRulesDay, QTime(10, 0)));
        QCOMPARE(p->end, QDateTime(kRulesDay, QTime(11, 0)));
        QCOMPARE(p->manualBaseDurationMin, base);
        QCOMPARE(p->employeeName, QStringLiteral("A"));  // not among the employees
        // Without an employee record the colour falls back to opaque black. The cast is needed
        // because the value doesn't fit a signed 32-bit int.
        QCOMPARE(p->employeeColor, qint64(0xFF000000));
        QCOMPARE(p->primaryEmployeeId.value_or(""), QStringLiteral("A"));
        // A booking straight on the lane has no generated option behind it, so the slot, segment
        // and dual employee fields must all stay unset.
        QVERIFY(!p->slots_ && !p->usedSlotKeys && !p->segmentPlan && !p->dualEmployee);
        QVERIFY(!p->notes);
        QVERIFY(p->chat);
        QCOMPARE(p->cancelDeadlineHours, 12);
        QCOMPARE(p->notifFlags->value("pendingOwnerSent").toBool(), true);
        QCOMPARE(p->services.size(), 1);
        QCOMPARE(p->clientName, QStringLiteral("Guest"));
        // With the end equal to the start there is no time to book, and no payload is built.
        in.endMinute = 600;
        QVERIFY(!manualReservationPayload(in));
    }

    void generatedPayloads() {
        // No start or end minute is set here: with an option chosen, the times come from the
        // option.
        ManualBookingInputs in;
        in.business = base::BusinessPath::parse("business_sarajevo/b1");
        in.employeeId = "A";
        EmployeeMini lane;
        lane.id = "A";
        lane.displayName = "Ana";
        lane.color = 0xFF112233;
        in.employee = lane;
        in.day = kRulesDay;
        in.draft.services = {service(60)};
        booking::ManualGeneratedSlotOption o;
        o.start = QDateTime(kRulesDay, QTime(9, 0));
        o.end = QDateTime(kRulesDay, QTime(10, 0));
        // One key belongs to employee A and the other to equipment. The payload must report as
        // equipment just the key that no employee has in usedSlotKeysByEmployee.
        o.keys = {"A|2025-03-07|09:00", "res_fen_1|2025-03-07|09:00"};
        o.usedSlotKeysByEmployee = {{"A", {"A|2025-03-07|09:00"}}};
        booking::SegmentAssignment seg;
        seg.segmentId = "g1";
        seg.kind = "active";
        // The segment is worked by B while the lane is A's, so the checks below can tell whether
        // the lane's employee was kept or replaced by the segment's.
        seg.employeeId = "B";
        seg.startAt = o.start;
        seg.endAt = o.end;
        o.segmentAssignments = QList<booking::SegmentAssignment>{seg};
        in.option = o;
        auto p = manualReservationPayload(in);
        QVERIFY(p);
        // Segmented: pending, the option's plan and keys, the lane's employee kept.
        QCOMPARE(p->status, QStringLiteral("pending"));
        QVERIFY(p->segmentedServices);
        QCOMPARE(p->segmentPlan->size(), 1);
        QCOMPARE(p->employeeId, QStringLiteral("A"));
        QCOMPARE(p->employeeName, QStringLiteral("Ana"));
        QCOMPARE(p->slots_->first().value("startHm").toString(), QStringLiteral("09:00"));
        // The slot's duration is the option's length, 09:00 to 10:00.
        QCOMPARE(p->slots_->first().value("durationMin").toInt(), 60);
        QCOMPARE(*p->usedEquipmentKeys, QStringList{"res_fen_1|2025-03-07|09:00"});
        // The service has 60 minutes that count, so no base duration is stored, as in the ordinary
        // row of payloads.
        QCOMPARE(p->manualBaseDurationMin, 0);

        // Two employees: the option's first employee is the reservation's.
        o.segmentAssignments.reset();
        // The assignments are cleared first so that the option is no longer segmented. Its two
        // employees now decide the payload, which goes back to confirmed.
        o.employeeIds = {"C", "D"};
        o.employeeNames = {"Cica", "Dado"};
        o.employeeColors = {{"C", 0xFF00FF00}};
        // The inputs hold their own copy of the option, so it must be assigned again after each
        // change to o.
        in.option = o;
        p = manualReservationPayload(in);
        QCOMPARE(p->status, QStringLiteral("confirmed"));
        QVERIFY(p->dualEmployee);
        // C comes first in the option and replaces lane employee A, with the name and colour from
        // the option too. A is still set as the lane in the inputs.
        QCOMPARE(p->employeeId, QStringLiteral("C"));
        QCOMPARE(p->employeeName, QStringLiteral("Cica"));
        QCOMPARE(p->employeeColor, qint64(0xFF00FF00));
        QCOMPARE(p->primaryEmployeeId.value_or(""), QStringLiteral("C"));
        QCOMPARE(*p->employeeIds, (QStringList{"C", "D"}));
    }

    void generatedPath() {
        booking::ManualReserveDraft d;
        booking::ServicePick dual = service(60);
        dual.dualEmployee = true;
        d.services = {dual};
        // The first flag goes with segmented services and the second with services for two
        // employees: this service takes the generated path with the second alone, but not with the
        // first alone.
        QVERIFY(usesGeneratedTimes(d, false, true));
        QVERIFY(!usesGeneratedTimes(d, true, false));
        d.services << service(30);
        QVERIFY(!usesGeneratedTimes(d, false, true));  // with another service: straight on the lane
        booking::ServicePick seg = service(60);
        seg.segmentedEnabled = true;
        seg.segments = {booking::ServiceSegmentPick{"g1", "Boja", "active", 60, 0, true}};
        d.services = {seg};
        // A segmented service is not enough by itself, even with its flag on. The draft must also
        // ask for generated times, which the dual service above did not need.
        QVERIFY(!usesGeneratedTimes(d, true, false));
        d.requestGeneratedTimes = true;
        QVERIFY(usesGeneratedTimes(d, true, false));
        // Asking for generated times does not help when the segmented flag is off.
        QVERIFY(!usesGeneratedTimes(d, false, true));
    }

    void blocks() {
        QCOMPARE(blockNotes(" Pauza ", " kafa "), QString::fromUtf8("Pauza — kafa"));
        // A blank note is dropped together with the dash, so the text does not end in a separator.
        QCOMPARE(blockNotes("Pauza", "  "), QStringLiteral("Pauza"));
        ManualBlockInputs in;
        in.business = base::BusinessPath::parse("business_sarajevo/b1");
        in.employeeId = "A";
        in.reason = "Pauza";
        in.note = "kafa";
        in.displayText = "Kafa";
        in.color = 0xFF112233;
        in.day = kRulesDay;
        // 1410 to 1440 is 23:30 to midnight. The end must come out as 00:00 of the next day; on
        // the same day it would lie before the start.
        in.startMinute = 1410;
        in.endMinute = 1440;
        const auto p = manualBlockPayload(in);
        QVERIFY(p);
        QCOMPARE(p->status, QStringLiteral("blocked"));
        QCOMPARE(p->end, QDateTime(kRulesDay.addDays(1), QTime(0, 0)));
        QCOMPARE(p->notes.value_or(""), QString::fromUtf8("Pauza — kafa"));
        QCOMPARE(p->blockColor.value_or(0), qint64(0xFF112233));
        // An empty range gives no payload, the same rule as for reservations.
        in.endMinute = in.startMinute;
        QVERIFY(!manualBlockPayload(in));
    }

    void generatedInputs() {
        QCOMPARE(dateYmd(kRulesDay), QStringLiteral("2025-03-07"));
        QCOMPARE(dowKey(kRulesDay), QStringLiteral("fri"));
        QCOMPARE(dowKey(kRulesDay.addDays(2)), QStringLiteral("sun"));
        // A missing period gives 30, a fraction is cut off rather than rounded, so 20.7 is 20, and
        // a stored 0 is kept as 0. Callers must cope with that 0, as segmentedStep does in its
        // period 0 row.
        QCOMPARE(businessPeriodMin({}), 30);
        QCOMPARE(businessPeriodMin({{"periodMin", 20.7}}), 20);
        QCOMPARE(businessPeriodMin({{"periodMin", QVariant::fromValue<qint64>(0)}}), 0);
        // A number stored as text is an error and does not fall back to the default.
        QVERIFY_THROWS_EXCEPTION(base::AppError, businessPeriodMin({{"periodMin", "20"}}));
        QVERIFY(engineEmployeesOf({}).isEmpty());
        // A missing employee map is an empty list, but a value of the wrong kind throws. Inside a
        // proper map the rule is milder: an entry that is not itself a map is left out, so "bad"
        // below disappears and e1 stays.
        QVERIFY_THROWS_EXCEPTION(base::AppError, engineEmployeesOf({{"emps", QVariantList{}}}));
        const auto list = engineEmployeesOf({{"emps", QVariantMap{{"e1", QVariantMap{{"name", "Ana"}}}, {"bad", 3}}}});
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, QStringLiteral("e1"));
        const auto meta = DesktopBusinessBookingMeta::fromBusinessDoc(
            {{"suppressClientDonePush", "true"}, {"ft", QVariantMap{{"ch", true}}}, {"equipmentEnabled", true}});
        // The text "true" does not switch the flag on; a real boolean is required.
        QVERIFY(!meta.suppressClientDonePush);  // only the value true itself
        QVERIFY(meta.chatEnabled);
        QVERIFY(meta.equipmentEnabled);
        // The document above sets no deadline, so this is the default in hours.
        QCOMPARE(meta.cancelDeadlineHours, 24);
    }

    void segmentedStep_data() {
        QTest::addColumn<QList<int>>("periods");
        QTest::addColumn<int>("vacationIndex");
        QTest::addColumn<bool>("working");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("step");
        // The employee at index 1, with period 15, is on vacation. The smallest of the remaining
        // 30 and 20 is 20.
        QTest::newRow("smallest of those working") << QList<int>{30, 15, 20} << 1 << true << 30 << 20;
        QTest::newRow("all working") << QList<int>{30, 15, 20} << -1 << true << 30 << 15;
        // With nobody working the business period decides. It is 0 here, which can't serve as a
        // step, so 30 is used; the employees' smallest period, 15, plays no part.
        QTest::newRow("nobody working, period 0") << QList<int>{30, 15} << -1 << false << 0 << 30;
        // A usable business period is taken as it stands, 25, not the employee's 30.
        QTest::newRow("nobody working, period 25") << QList<int>{30} << -1 << false << 25 << 25;
    }
    void segmentedStep() {
        QFETCH(QList<int>, periods);
        QFETCH(int, vacationIndex);
        QFETCH(bool, working);
        QFETCH(int, fallback);
        QFETCH(int, step);
        QList<booking::ManualEngineEmployee> employees;
        for (int i = 0; i < periods.size(); ++i) {
            booking::ManualEngineEmployee e;
            e.id = QString::number(i);
            booking::ManualEngineAvailabilityDay d;
            d.enabled = working;
            d.periodMin = periods[i];
            e.days.insert("fri", d);
            // A date override that opens the day does not count.
            booking::ManualEngineAvailabilityDay open = d;
            // The override is open in every row. In the rows where nobody works it would make the
            // employees count if it were consulted, and the expected step would change.
            open.enabled = true;
            e.dateOverrides.insert("2025-03-07", open);
            // The vacation ends at 00:00 of the tested day and must still cover it, so the last
            // date of a vacation counts in full. An index of -1 matches no employee.
            if (i == vacationIndex)
                e.vacations << booking::VacationRange{QDateTime(kRulesDay.addDays(-1), QTime(0, 0)),
                                                      QDateTime(kRulesDay, QTime(0, 0))};
            employees << e;
        }
        QCOMPARE(segmentedPeriodMinForDay(fallback, "2025-03-07", "fri", employees, kRulesDay), step);
    }

    void layout_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("dense");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<double>("dragged");  // 0: none
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("timeline");
        QTest::addColumn<double>("maxWidth");
        // The largest side width leaves 680 for the timeline beside the gap of 8: 1600 - 8 - 680 =
        // 912. The timeline gets what the panel and gap leave, 1600 - 268.8 - 8.
        QTest::newRow("1600") << 1600.0 << false << false << false << 0.0 << 268.8 << 1600 - 276.8 << 912.0;
        // The limit is 1000 - 688 = 312, so a dragged width of 500 is held there and the timeline
        // keeps exactly 680.
        QTest::newRow("1000, dragged past the largest")
            << 1000.0 << false << false << false << 500.0 << 312.0 << 680.0 << 312.0;
        // Here 800 - 688 would be 112, less than the default width. The limit is raised to the
        // default 256, so the lower bound can't pass the upper one, and the timeline gets less
        // than 680.
        QTest::newRow("800") << 800.0 << false << false << false << 0.0 << 256.0 << 536.0 << 256.0;
        QTest::newRow("3000 dense") << 3000.0 << false << true << false << 0.0 << 294.4 << 3000 - 302.4 << 3000 - 688.0;
        // A collapsed panel takes 54 and has no gap, so the timeline is 1600 - 54. The last column
        // is not compared for collapsed rows.
        QTest::newRow("collapsed") << 1600.0 << false << false << true << 0.0 << 54.0 << 1546.0 << 920.0;
        QTest::newRow("collapsed dense") << 1600.0 << false << true << true << 0.0 << 54.0 << 1546.0 << 920.0;
        // Focus hides the panel in the standard layout, so the timeline takes the full width. The
        // side value is not compared in this row, and without a gap the limit is 1600 - 680 = 920.
        QTest::newRow("focus") << 1600.0 << true << false << false << 400.0 << 400.0 << 1600.0 << 920.0;
        // The dense layout keeps its panel in focus, in a width of 215.04.
        QTest::newRow("focus dense") << 1600.0 << true << true << false << 0.0 << 215.04 << 1600 - 223.04 << 912.0;
        // A dragged width below the default is raised to the default, so dragging can widen the
        // panel but not shrink it past that.
        QTest::newRow("dragged below the default")
            << 1600.0 << false << false << false << 100.0 << 268.8 << 1600 - 276.8 << 912.0;
    }
    void layout() {
        QFETCH(double, width);
        QFETCH(bool, focus);
        QFETCH(bool, dense);
        QFETCH(bool, collapsed);
        QFETCH(double, dragged);
        QFETCH(double, side);
        QFETCH(double, timeline);
        QFETCH(double, maxWidth);
        // A 0 in the dragged column becomes nullopt, which means that the user has not resized the
        // panel.
        const DesktopLayout l = desktopLayoutFor(width, focus, dense, collapsed,
                                                 dragged > 0 ? std::optional<double>(dragged) : std::nullopt);
        QCOMPARE(l.sideShown, !focus || dense);
        if (l.sideShown) QCOMPARE(l.sideWidth, side);
        QCOMPARE(l.timelineWidth, timeline);
        QCOMPARE(l.gap, l.sideShown && !collapsed ? 8.0 : 0.0);
        if (!collapsed) QCOMPARE(l.maxWidth, maxWidth);
    }

    void resize() {
        // A negative movement widens the panel: 268.8 + 20 = 288.8. With no width dragged before,
        // the default is the starting point.
        QCOMPARE(resizedSidePanelWidth(std::nullopt, -20, 268.8, 912).value_or(0), 288.8);
        // 288.8 - 100 would be 188.8 and is raised to the lower limit; the next line overshoots to
        // 1000 and is held at 912.
        QCOMPARE(resizedSidePanelWidth(288.8, 100, 268.8, 912).value_or(0), 268.8);
        QCOMPARE(resizedSidePanelWidth(900.0, -100, 268.8, 912).value_or(0), 912.0);
        // At the limit a further pull changes nothing, which is reported as no value rather than
        // as the same width again.
        QVERIFY(!resizedSidePanelWidth(912.0, -5, 268.8, 912));
    }

    void quickStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("english");
        // An entry is written as label=status, in the order in which the actions are offered, so
        // both wording and order are checked.
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("pending") << "pending" << false << QStringList{"Prihvati=confirmed", "Odbij=denied"};
        // Spaces and capitals in the stored status must not matter; the confirmed row in capitals
        // checks the same.
        QTest::newRow("pending en") << " Pending " << true << QStringList{"Accept=confirmed", "Deny=denied"};
        QTest::newRow("confirmed") << "confirmed" << false
                                   << QStringList{QString::fromUtf8("Završi=done"), "No-show=no_show",
                                                  QString::fromUtf8("Otkaži=cancelled")};
        QTest::newRow("confirmed en") << "CONFIRMED" << true
                                      << QStringList{"Finish=done", "No-show=no_show", "Cancel=cancelled"};
        // These statuses offer no quick action, whether they are final, still open in another way
        // or mark a block.
        for (const char *s : {"done", "no_show", "approval_pending", "consultation_open", "blocked"})
            QTest::newRow(s) << s << false << QStringList{};
    }
    void quickStatus() {
        QFETCH(QString, status);
        QFETCH(bool, english);
        QFETCH(QStringList, entries);
        QStringList got;
        for (const auto &a : quickStatusActions(status, english)) got << a.label + "=" + a.status;
        QCOMPARE(got, entries);
        // The checks from here on don't depend on the row. A no-show can be switched off by the
        // flag, while cancelling stays enabled with the same flag off.
        QVERIFY(isBlockStatus(" Block "));
        QVERIFY(isBlockStatus("blocked"));
        QVERIFY(!quickStatusEnabled({"No-show", "no_show"}, false));
        QVERIFY(quickStatusEnabled({"No-show", "no_show"}, true));
        QVERIFY(quickStatusEnabled({"Otkaži", "cancelled"}, false));
    }
    // A press at x 200 with the strip at 100 of at most 500, a drag distance of 10; each move's
    // expected offset (-1: not a drag yet), then whether the release was a drag.
    void stripDrag_data() {
        QTest::addColumn<StripPointerKind>("kind");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<QList<double>>("offsets");
        QTest::addColumn<bool>("dragged");
        // The offset moves against the pointer: the offset at the press plus the press position
        // minus the current one, held between 0 and 500.
        const auto L = Qt::LeftButton;
        // The move to 205 is 5 away, less than the drag distance of 10. At 150 the offset is 100 +
        // 50 = 150, measured from the press and not from where the drag began, and at 0 it is 300.
        QTest::newRow("mouse to the left")
            << StripPointerKind::Mouse << L << QList<double>{205, 150, 0} << QList<double>{-1, 150, 300} << true;
        // Neither move reaches the drag distance, 3 and then 9, so the release is still a tap and
        // the strip has not moved.
        QTest::newRow("a tap that trembles")
            << StripPointerKind::Mouse << L << QList<double>{203, 191} << QList<double>{-1, -1} << false;
        // Once a drag has begun it stays one. Back at 200 the offset is 100 again, reported as a
        // move although the distance is 0, and the release must not count as a tap.
        QTest::newRow("back home is still a drag")
            << StripPointerKind::Mouse << L << QList<double>{150, 200} << QList<double>{150, 100} << true;
        // 800 would give 100 - 600 = -500 and is held at 0; -1000 would give 1300 and is held at
        // 500.
        QTest::newRow("held at both ends")
            << StripPointerKind::Mouse << L << QList<double>{800, -1000} << QList<double>{0, 500} << true;
        // Each of these kinds drags like the mouse: 30 to the left takes the offset from 100 to
        // 130.
        for (const auto &[name, kind] : {std::pair{"touch", StripPointerKind::Touch},
                                         {"stylus", StripPointerKind::Stylus},
                                         {"eraser", StripPointerKind::InvertedStylus},
                                         {"trackpad", StripPointerKind::Trackpad}})
            QTest::newRow(name) << kind << L << QList<double>{170} << QList<double>{130} << true;
        // A mouse drags with the left button alone. A refused press must leave later moves without
        // an offset and the release without a drag, although 100 is far past the drag distance.
        QTest::newRow("right button") << StripPointerKind::Mouse << Qt::RightButton << QList<double>{100}
                                      << QList<double>{-1} << false;
        QTest::newRow("unknown pointer") << StripPointerKind::Unknown << L << QList<double>{100} << QList<double>{-1}
                                         << false;
    }
    void stripDrag() {
        QFETCH(StripPointerKind, kind);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QList<double>, moves);
        QFETCH(QList<double>, offsets);
        QFETCH(bool, dragged);
        DesktopDateStripDrag drag;
        // The answer of press must agree with the static rule, so a caller can ask beforehand
        // whether a pointer will drag.
        QCOMPARE(drag.press(kind, button, 200, 100), DesktopDateStripDrag::dragsWith(kind, button));
        // Offsets are held at 0 or above, so -1 can't be mistaken for a real one and stands for no
        // value.
        for (int i = 0; i < moves.size(); ++i) QCOMPARE(drag.move(moves[i], 500, 10).value_or(-1), offsets[i]);
        QCOMPARE(drag.release(), dragged);
        // The next press starts afresh.
        QVERIFY(!drag.move(0, 500, 10));
        // The release above ended the gesture, so a move without a new press starts nothing and a
        // second release reports no drag.
        QVERIFY(!drag.release());
        // Without an event to read the kind from, the pointer is taken to be a mouse.
        QCOMPARE(stripPointerKindOf(nullptr), StripPointerKind::Mouse);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output must be included below,
// after the class definition.
ZD_REGISTER_TEST(TestDesktopActionsRules)

#include "tst_desktop_actions_rules.moc"
