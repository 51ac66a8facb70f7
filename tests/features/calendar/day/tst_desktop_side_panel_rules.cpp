// The side panel's decisions without a screen: which blocks each tab lists and in what order,
// the client search, the buttons of the details view by status, time and the store's switches,
// and the labels it shows.

#include "features/calendar/common/owner_backend.h"

#include "features/calendar/common/employees_store.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/day/calendar_side_panel_rules.h"
#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using namespace calendar::detail;
using slottests::OwnerBackend;

namespace {

// The one day all dates here count from, and the day init's clock reports at 12:00. A block at
// at(0, 9) has therefore started, and one at at(0, 14) is still ahead. Moving this date also means
// changing the literal dates near it, such as the "2025-03-09" of the "done another day" row.
const QDate kToday(2025, 3, 10);

// Builds a half-hour block whose docId and reservationId are the same. A test that must tell the
// two apart overwrites one of them afterwards, as segmentMoveBlock does.
ReservationBlock block(const QString &id, const QString &status, const QDateTime &start, const QString &client = {},
                       const QString &employee = QStringLiteral("A")) {
    ReservationBlock b;
    b.docId = id;
    b.reservationId = id;
    b.status = status;
    b.start = start;
    b.end = start.addSecs(1800);
    b.clientLine = client;
    b.employeeId = employee;
    return b;
}

// The offset may be negative: at(-1, 23, 30) is 23:30 on 9 March 2025.
QDateTime at(int dayOffset, int hour, int minute = 0) {
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, minute));
}

// The employee is added only when it isn't the default "A", so two blocks of one reservation stay
// distinguishable: "two" for A and "two/B" for B.
QStringList ids(const QList<ReservationBlock> &blocks) {
    QStringList out;
    for (const ReservationBlock &b : blocks) out << b.docId + (b.employeeId == "A" ? "" : "/" + b.employeeId);
    return out;
}

// "label" for an enabled button, "label (off)" for a disabled one, " | " before a larger gap.
QString describe(const QList<DetailsActionButton> &buttons) {
    QStringList out;
    for (const DetailsActionButton &b : buttons)
        out << (b.groupStart ? "| " : "") + b.label + (b.enabled ? "" : " (off)");
    return out.join(", ");
}

// Wraps a time as the document model's Timestamp, the form a readable segment plan entry holds.
// Plain text such as "soon" in the same place makes the entry unreadable.
QVariant panelTs(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

}  // namespace

// Qt Test finds the tests through the private slots and pairs each table with its test by name:
// labels_data() feeds labels(). Renaming one without the other leaves the test without its rows.
// init() and cleanup() run around every row, so no row sees a clock changed by another.
class TestDesktopSidePanelRules : public QObject {
    Q_OBJECT
private slots:
    // Noon makes the "started" rows exact: a block at hour 12 begins at this very moment.
    void init() {
        platform::Clock::setNowForTesting([] { return QDateTime(kToday, QTime(12, 0)); });
    }
    // An empty function takes the place of the noon clock, so the fixed time doesn't carry over to
    // whatever runs next in the process.
    void cleanup() { platform::Clock::setNowForTesting({}); }

    // Past days never show, today shows whatever its time, each tab by its trimmed status, one
    // entry per block of a reservation, earliest first.
    void listForTab() {
        // The order of these locals matters: the store and the listener use the backend's
        // firestore, and the controller uses all three. Locals are destroyed in reverse, so the
        // controller goes first and the backend last.
        OwnerBackend b;
        EmployeesStore store(b.cloud().firestore());
        SlotGlobalListener listener(b.cloud().firestore());
        CalendarSlotsDesktopController c(OwnerBackend::kBusiness, store, listener, b.repo(),
                                         platform::SettingsStore::instance());
        // Given out of time order on purpose, so the expected lists show the sorting. "early" at
        // 06:00 is already over at noon but is still today, while "yesterday" at 23:30 falls on
        // the day before.
        c.reservations = {block("late", "pending", at(1, 9)),
                          block("yesterday", "pending", at(-1, 23, 30)),
                          block("early", " Pending ", at(0, 6)),
                          block("two", "confirmed", at(0, 10), "", "A"),
                          block("two", "confirmed", at(0, 10), "", "B"),
                          block("done", "done", at(0, 8)),
                          block("block", "blocked", at(0, 9)),
                          block("mid", "PENDING", at(0, 11))};
        // " Pending ", "PENDING" and "pending" all land in this tab, so case is ignored as well as
        // outer spaces. The order is today 06:00, today 11:00, then tomorrow 09:00.
        QCOMPARE(ids(c.listForTab(DesktopSideTab::pending)), (QStringList{"early", "mid", "late"}));
        // Both blocks of "two" start at 10:00 and are kept as separate entries, A before B as
        // given. "done" and "blocked" appear in neither tab.
        QCOMPARE(ids(c.listForTab(DesktopSideTab::confirmed)), (QStringList{"two", "two/B"}));

        // Set to details first, so that the check below proves setTab itself goes back to the
        // list.
        c.sideMode = DesktopSideMode::details;
        c.setTab(DesktopSideTab::confirmed);
        QCOMPARE(c.sideTab, DesktopSideTab::confirmed);
        QCOMPARE(c.sideMode, DesktopSideMode::list);

        // The details read the document first and fall back to the block.
        ReservationBlock selected = block("two", "confirmed", at(0, 10), "Ana");
        selected.notes = "iz bloka";
        selected.serviceNames = {"Šišanje"};
        // reservationDataById has nothing for "two" yet, so raw is empty and each getter has only
        // the block to read. The block brings no phone or client id here, hence the empty string
        // and the empty optional.
        c.selectedReservation = selected;
        auto details = c.selectedDetails();
        QVERIFY(details && details->raw.isEmpty());
        QCOMPARE(details->status(), QStringLiteral("confirmed"));
        QCOMPARE(details->notes(), QStringLiteral("iz bloka"));
        QCOMPARE(details->services(), QStringList{QString::fromUtf8("Šišanje")});
        QCOMPARE(details->clientPhone(), QString());
        QVERIFY(!details->clientId());
        // The document now competes with the block. Its empty notes must win over "iz bloka",
        // "phone" comes before "clientMobile", the blank "userId" is passed over for "clientId",
        // and the services entry "x" is dropped because it isn't a map.
        c.reservationDataById.insert("two", {{"status", " Pending "},
                                             {"notes", ""},
                                             {"phone", "061"},
                                             {"clientMobile", "062"},
                                             {"userId", "  "},
                                             {"clientId", " k1 "},
                                             {"services", QVariantList{QVariantMap{{"name", "Brijanje"}}, "x"}}});
        details = c.selectedDetails();
        // status() hands back the stored text with its spaces and case, so code that compares it
        // has to normalise it first.
        QCOMPARE(details->status(), QStringLiteral(" Pending "));
        QCOMPARE(details->notes(), QString());
        QCOMPARE(details->services(), QStringList{"Brijanje"});
        QCOMPARE(details->rawServices().size(), 1);
        QCOMPARE(details->clientPhone(), QStringLiteral("061"));
        // The id is trimmed: " k1 " becomes "k1".
        QCOMPARE(details->clientId(), std::optional<QString>("k1"));
        c.selectedReservation.reset();
        QVERIFY(!c.selectedDetails());
    }

    void clientSearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("listed");
        QTest::newRow("sasa finds Saša") << "sasa" << QString::fromUtf8("Saša Ilić") << true;
        QTest::newRow("dorde finds Đorđe") << "dorde" << QString::fromUtf8("Đorđe") << true;
        // đ folds to a single d, so the client reads "dorde", which doesn't contain "djordje".
        QTest::newRow("djordje does not") << "djordje" << QString::fromUtf8("Đorđe") << false;
        // Folding works on both sides: here the search text carries the mark and the client name
        // doesn't.
        QTest::newRow("ćevap finds Cevap") << QString::fromUtf8("ćevap") << "Cevap" << true;
        QTest::newRow("cevap finds Ćevap") << "cevap" << QString::fromUtf8("Ćevap") << true;
        // The search is trimmed, lowercased and folded: "  ŽELJKA " becomes "zeljka".
        QTest::newRow("trimmed and any case") << QString::fromUtf8("  ŽELJKA ") << "zeljka" << true;
        QTest::newRow("other marks stay") << "e" << QString::fromUtf8("é") << false;
        // Only the outer spaces go. The name keeps its two inner spaces, so "ana m" with one space
        // isn't found in it.
        QTest::newRow("inner spaces stay") << "ana m"
                                           << "Ana  Marić" << false;
        // A search that is blank after trimming keeps every block, even one with no client line.
        QTest::newRow("only spaces filter nothing") << "   "
                                                    << "" << true;
        QTest::newRow("blank client line") << "klijent"
                                           << "  " << false;
    }
    void clientSearch() {
        QFETCH(QString, search);
        QFETCH(QString, client);
        QFETCH(bool, listed);
        // With a single block in the list, the size of the result is the answer: 1 for kept, 0 for
        // filtered out.
        const QList<ReservationBlock> list{block("r", "pending", at(0, 9), client)};
        QCOMPARE(filterByClientSearch(list, search).size(), listed ? 1 : 0);
    }

    void cardDate() {
        // Day and month are padded to two digits and a dot closes the year. One minute before
        // midnight still gives the same day.
        QCOMPARE(formatReservationCardDate(QDateTime(QDate(2025, 3, 5), QTime(23, 59))), QStringLiteral("05.03.2025."));
    }

    void actionButtons_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariantMap>("raw");
        QTest::addColumn<int>("startHour");  // the block starts today; the clock says 12:00
        QTest::addColumn<int>("switches");   // 1 segmented, 2 work allocation, 4 inventory, 8 warehouse
        QTest::addColumn<QString>("buttons");
        const QString today = kToday.toString(Qt::ISODate);
        // One readable entry, from 14:00 to 15:00 today.
        const QVariantMap plan{
            {"segmentPlan", QVariantList{QVariantMap{{"startAt", panelTs(at(0, 14))}, {"endAt", panelTs(at(0, 15))}}}}};
        const QVariantMap badPlan{{"segmentPlan", QVariantList{QVariantMap{{"startAt", "soon"}}}}};
        QTest::newRow("pending") << "pending" << QVariantMap{} << 14 << 0
                                 << "Prihvati, Odbij, | Uredi usluge, Premjesti";
        QTest::newRow("stored with spaces")
            << " Pending " << QVariantMap{} << 14 << 0 << "Prihvati, Odbij, | Uredi usluge, Premjesti";
        // The start at 14:00 is after the clock's 12:00, so finishing and no-show are shown but
        // disabled. Cancelling doesn't wait for the start.
        QTest::newRow("confirmed, later today") << "confirmed" << QVariantMap{} << 14 << 0
                                                << "Završi (off), No-show (off), Otkaži, | Uredi usluge, Premjesti";
        // The boundary case: a start equal to now already counts as started.
        QTest::newRow("confirmed, started")
            << "confirmed" << QVariantMap{} << 12 << 0 << "Završi, No-show, Otkaži, | Uredi usluge, Premjesti";
        // Reopening depends on the document's "dateYmd", trimmed, being today. All four switches
        // are on (1 + 2 + 4 + 8 = 15) and still add nothing to a done reservation.
        QTest::newRow("done today") << "done" << QVariantMap{{"dateYmd", " " + today + " "}} << 9 << 15
                                    << "Ponovo otvori";
        // The block itself starts today at 09:00, yet the button is gone, so the stored day
        // decides and not the block's start.
        QTest::newRow("done another day") << "done" << QVariantMap{{"dateYmd", "2025-03-09"}} << 9 << 15 << "";
        QTest::newRow("done without a day") << "done" << QVariantMap{} << 9 << 15 << "";
        for (const char *s : {"no_show", "cancelled", "denied", "approval_pending"})
            QTest::newRow(s) << s << QVariantMap{} << 9 << 15 << "";
        QTest::newRow("blocked") << "blocked" << QVariantMap{} << 9 << 15 << "Ukloni blok";
        QTest::newRow("block") << "block" << QVariantMap{} << 9 << 15 << "Ukloni blok";
        QTest::newRow("warehouse, no sale yet")
            << "pending" << QVariantMap{} << 14 << 8 << "Prihvati, Odbij, | Prodaja, | Uredi usluge, Premjesti";
        // One item in the stored sale changes the label from "Prodaja" to "Dodaj prodaju"; the
        // button keeps its own group.
        QTest::newRow("warehouse, with a sale")
            << "confirmed"
            << QVariantMap{{"sale",
                            QVariantMap{{"i", QVariantMap{{"a", QVariantMap{{"n", "Gel"}, {"q", 1}, {"p", 5}}}}}}}}
            << 12 << 8 << "Završi, No-show, Otkaži, | Dodaj prodaju, | Uredi usluge, Premjesti";
        // The amounts may be numbers or text: 20 + "25.5" gives 45.50. When this button is shown
        // it opens the last group, so the bar moves to it from "Uredi usluge".
        QTest::newRow("work allocation with its sum")
            << "pending"
            << QVariantMap{{"workAllocations",
                            QVariantList{QVariantMap{{"amount", 20}}, QVariantMap{{"amount", "25.5"}}}},
                           {"employeeIds", QVariantList{"A"}}}
            << 14 << 2 << QString::fromUtf8("Prihvati, Odbij, | Podjela rada · 45.50 KM, Uredi usluge, Premjesti");
        QTest::newRow("work allocation, two employees")
            << "pending" << QVariantMap{{"employeeIds", QVariantList{"A", "B"}}} << 14 << 2
            << "Prihvati, Odbij, | Uredi usluge, Premjesti";
        // The flag alone hides the work allocation, even with no employee list in the document.
        QTest::newRow("work allocation, dual flag") << "pending" << QVariantMap{{"dualEmployee", true}} << 14 << 2
                                                    << "Prihvati, Odbij, | Uredi usluge, Premjesti";
        // 3 turns on segments and work allocation. A readable plan swaps the services edit for the
        // segment edit and also removes the work allocation button.
        QTest::newRow("segmented with a plan")
            << "pending" << plan << 14 << 3 << "Prihvati, Odbij, | Uredi / premjesti segmente, Premjesti";
        // With the switch off the plan still hides the services edit, and no segment edit replaces
        // it, so only the move is left.
        QTest::newRow("segmented plan, switch off") << "pending" << plan << 14 << 0 << "Prihvati, Odbij, | Premjesti";
        // A stored plan hides the services edit even when no entry reads; without a readable
        // entry the reservation is not segmented for the work allocation.
        QTest::newRow("unreadable plan hides the edit")
            << "pending" << badPlan << 14 << 3 << "Prihvati, Odbij, | Podjela rada, Premjesti";
        const QVariantMap inventory{{"services", QVariantList{QVariantMap{{"id", "s"}, {"inventory", true}}}}};
        QTest::newRow("inventory service")
            << "pending" << inventory << 14 << 4 << "Prihvati, Odbij, | Uredi usluge, Premjesti, Dodaj detalje";
        QTest::newRow("inventory service, switch off")
            << "pending" << inventory << 14 << 0 << "Prihvati, Odbij, | Uredi usluge, Premjesti";
    }
    void actionButtons() {
        QFETCH(QString, status);
        QFETCH(QVariantMap, raw);
        QFETCH(int, startHour);
        QFETCH(int, switches);
        QFETCH(QString, buttons);
        // The row's status goes into the document while the block below always says "pending", so
        // the buttons must follow the document.
        raw.insert("status", status);
        const DesktopReservationDetails details(block("r", "pending", at(0, startHour)), raw);
        DetailsViewSwitches s;
        // Each switch is one bit: 3 sets segmentedServices and workAllocation and leaves the other
        // two off.
        s.segmentedServices = switches & 1;
        s.workAllocation = switches & 2;
        s.inventory = switches & 4;
        s.magacin = switches & 8;
        const DetailsViewDerived d = deriveDetailsView(details, s, OwnerBackend::kBusiness);
        const l10n::AppLocalizationsBs bs;
        // The full qualification is needed because this method has the same name and would hide
        // the free function. The same holds for workAllocationLabel and segmentMoveBlock.
        QCOMPARE(describe(calendar::detail::actionButtons(bs, details, d, platform::Clock::now(), kToday)), buttons);
    }

    void derivedValues() {
        const QVariantMap raw{{"status", "confirmed"}, {"chat", true}, {"segmentedServices", true}};
        const DesktopReservationDetails details(block("doc7", "pending", at(0, 9)), raw);
        // No switch is set here, so isSegmented comes from the document's own "segmentedServices"
        // flag. The path is built from the business path and the block's docId.
        DetailsViewDerived d =
            deriveDetailsView(details, {}, base::BusinessPath::fromCityCollection("business_x", "b9"));
        QCOMPARE(d.reservationPath, QStringLiteral("business_x/b9/reservations_slots/doc7"));
        QVERIFY(d.chatShown);
        QVERIFY(d.isSegmented && d.segmentedDoc);
        // No segment section without a plan, whatever the flags say.
        QVERIFY(!d.segmentSectionShown());
        // The same chat flag as above, but a cancelled status hides the chat.
        const DesktopReservationDetails cancelled(block("doc7", "pending", at(0, 9)),
                                                  {{"status", "cancelled"}, {"chat", true}});
        QVERIFY(
            !deriveDetailsView(cancelled, {}, base::BusinessPath::fromCityCollection("business_x", "b9")).chatShown);
    }

    void labels_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("bs");
        QTest::addColumn<QString>("en");
        QTest::newRow("pending") << " Pending " << QString::fromUtf8("Na čekanju") << "Pending";
        // This label is the same Bosnian text in both languages.
        QTest::newRow("approval") << "approval_pending" << QString::fromUtf8("Čeka odobrenje")
                                  << QString::fromUtf8("Čeka odobrenje");
        QTest::newRow("confirmed") << "confirmed" << QString::fromUtf8("Potvrđena") << "Confirmed";
        QTest::newRow("done") << "done" << QString::fromUtf8("Završena") << "Completed";
        QTest::newRow("no_show") << "no_show" << QString::fromUtf8("Nije došao") << "No-show";
        QTest::newRow("denied") << "denied"
                                << "Odbijena"
                                << "Denied";
        QTest::newRow("cancelled") << "cancelled"
                                   << "Otkazana"
                                   << "Cancelled";
        QTest::newRow("blocked") << "blocked"
                                 << "Blokirana"
                                 << "Blocked";
        // "block" has no label of its own, so the stored text comes back unchanged, leading space
        // included, although the action buttons treat it like "blocked".
        QTest::newRow("block stays as stored") << " block"
                                               << " block"
                                               << " block";
    }
    void labels() {
        QFETCH(QString, status);
        QFETCH(QString, bs);
        QFETCH(QString, en);
        QCOMPARE(statusLabel(l10n::AppLocalizationsBs(), status), bs);
        QCOMPARE(statusLabel(l10n::AppLocalizationsEn(), status), en);
    }

    void workAllocationLabel_data() {
        QTest::addColumn<QVariant>("allocations");
        QTest::addColumn<QString>("label");
        const QString plain = QStringLiteral("Podjela rada");
        QTest::newRow("absent") << QVariant() << plain;
        QTest::newRow("empty") << QVariant(QVariantList{}) << plain;
        // The sum is 20 + 25.5 = 45.50: text is trimmed before it is read, and the bare 7 is
        // skipped because it isn't a map with an amount.
        QTest::newRow("number and text") << QVariant(QVariantList{QVariantMap{{"amount", 20}},
                                                                  QVariantMap{{"amount", " 25.5 "}}, 7})
                                         << QString::fromUtf8("Podjela rada · 45.50 KM");
        QTest::newRow("decimal comma counts 0") << QVariant(QVariantList{QVariantMap{{"amount", "25,5"}}}) << plain;
        // 10 and -10 cancel out, and a total of 0 is left off the label just like a missing one.
        QTest::newRow("sum of 0") << QVariant(QVariantList{QVariantMap{{"amount", 10}}, QVariantMap{{"amount", -10}}})
                                  << plain;
        QTest::newRow("unreadable") << QVariant(QVariantList{QVariantMap{{"amount", "x"}}, QVariantMap{}}) << plain;
    }
    void workAllocationLabel() {
        QFETCH(QVariant, allocations);
        QFETCH(QString, label);
        QVariantMap raw;
        // For the "absent" row the key is left out altogether, which is a different input from the
        // empty list of the next row.
        if (allocations.isValid()) raw.insert("workAllocations", allocations);
        QCOMPARE(calendar::detail::workAllocationLabel(raw), label);
    }

    // Only one plain path segment opens a client page.
    void clientPageIdIsOneSegment_data() {
        QTest::addColumn<QVariantMap>("raw");
        QTest::addColumn<QString>("id");
        // The keys are tried in the order clientUid, userId, clientId, and an empty one is
        // skipped, so "u1" wins over "c1".
        QTest::newRow("first of the three")
            << QVariantMap{{"clientUid", ""}, {"userId", "u1"}, {"clientId", "c1"}} << "u1";
        QTest::newRow("none") << QVariantMap{} << "";
        QTest::newRow("a slash") << QVariantMap{{"clientId", "c1/../../x"}} << "";
        QTest::newRow("dot") << QVariantMap{{"clientId", "."}} << "";
        // Trimming comes before the check, so spaces around the dots don't let them through.
        QTest::newRow("dot dot") << QVariantMap{{"clientUid", " .. "}} << "";
    }
    void clientPageIdIsOneSegment() {
        QFETCH(QVariantMap, raw);
        QFETCH(QString, id);
        const auto got = clientPageId(DesktopReservationDetails(block("r", "pending", at(0, 9)), raw));
        // A refused or missing id is an empty optional, which the rows write as "".
        QCOMPARE(got.value_or(QString()), id);
    }

    void segmentMoveBlock() {
        ReservationBlock selected = block("doc", "confirmed", at(0, 9), "Ana");
        // Made different from the docId so that a mix-up of the two ids would show.
        selected.reservationId = "res";
        selected.ownerUnreadCount = 3;
        const DesktopReservationDetails details(
            selected, {{"status", "pending"},
                       {"notes", "n"},
                       {"services", QVariantList{QVariantMap{{"name", "S1"}}, QVariantMap{{"name", "S2"}}}}});
        ReservationSegmentViewItem seg;
        seg.employeeId = "B";
        seg.employeeName = "Bora";
        seg.start = at(0, 10);
        seg.end = at(0, 11);
        // The segment supplies the employee and the document supplies the status, so "pending"
        // replaces the block's "confirmed". The unread count of 3 isn't carried over, and without
        // a service name on the segment all services of the document are listed.
        ReservationBlock b = detail::segmentMoveBlock(details, seg);
        QCOMPARE(b.reservationId, QStringLiteral("res"));
        QCOMPARE(b.docId, QStringLiteral("doc"));
        QCOMPARE(b.employeeId, QStringLiteral("B"));
        QCOMPARE(b.employeeColor, kDefaultEmployeeColor);
        QCOMPARE(b.status, QStringLiteral("pending"));
        QCOMPARE(b.ownerUnreadCount, 0);
        QCOMPARE(b.serviceNames, (QStringList{"S1", "S2"}));
        QCOMPARE(b.servicesCount, 2);
        QVERIFY(b.isSegment && !b.segmentName);
        // A segment that names its service narrows the list to that one, "S2" instead of "S1" and
        // "S2".
        seg.serviceName = "S2";
        seg.segmentName = "Nanos";
        b = detail::segmentMoveBlock(details, seg);
        QCOMPARE(b.serviceNames, QStringList{"S2"});
        QCOMPARE(b.segmentName, std::optional<QString>("Nanos"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so the .moc include below has to stay or its
// meta-object code is missing at link time.
ZD_REGISTER_TEST(TestDesktopSidePanelRules)

#include "shared/base/business_path.h"
#include "tst_desktop_side_panel_rules.moc"
