// The rows behind the calendar's hub buttons, from reservation documents as the live listener
// parses them: which chats and consultations show, their lines, unread counts and order; which
// reservations are called by hand on a Thursday, Friday and Saturday, and their day headings.

#include "features/calendar/hubs/desktop_active_chat_entry.h"
#include "features/calendar/hubs/desktop_manual_call_entry.h"
#include "platform/docs/model/value.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using namespace calendar::detail;

namespace {

// Runs reservation maps through the listener's parser and checks the rows built from them. Chats
// go through chatEntries, called once for active and once for archived rows, and consultations
// through consultationEntriesFromGlobal. Manual calls also need blocks, so callsOf derives and
// sorts those before manualCallEntries. The current time is passed in rather than read from the
// clock, which keeps day rules and labels repeatable. Fixtures start from a reservation that
// qualifies and change single fields, so a missing row points at the changed field.
const QString kCity = QStringLiteral("business_sarajevo");
const QString kBusiness = QStringLiteral("b1");
const base::BusinessPath kPath = base::BusinessPath::fromCityCollection(kCity, kBusiness);
const QDateTime kNow(QDate(2025, 3, 13), QTime(10, 0));  // a Thursday

QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// The parse result is dereferenced directly, so the data must be something parseDoc accepts.
GlobalReservationDoc docOf(const QString &id, const QVariantMap &data) {
    return *detail::parseDoc(id, data, std::nullopt);
}

// The defaults make an active chat with nothing unread. Extra fields replace whole top-level
// values: passing an empty chat_messages map removes the message instead of merging with it.
QVariantMap chatReservation(QVariantMap extra = {}) {
    QVariantMap m{{"status", "pending"},
                  {"clientName", "Amra"},
                  {"employeeName", "Ana"},
                  {"startAt", ts(QDateTime(QDate(2025, 3, 7), QTime(14, 30)))},
                  {"chat_messages", QVariantMap{{"c1", QVariantMap{{"text", "Dobar dan"}}}}}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

QStringList ids(const QList<DesktopActiveChatEntry> &rows) {
    QStringList out;
    for (const auto &r : rows) out << r.docId;
    return out;
}

// A reservation of employee A that starts at `start` for 30 minutes, booked by the owner for a
// client whose device no notification reaches.
QVariantMap callReservation(const QDateTime &start, QVariantMap extra = {}) {
    // Names and phone are padded so that the rows show whether they were trimmed. There is no
    // clientFCM token here; a test that wants a reachable client adds one.
    QVariantMap m{{"status", "confirmed"},
                  {"bookingSource", "owner_app"},
                  {"clientId", "c1"},
                  {"clientName", " Sara S "},
                  {"employeeId", "A"},
                  {"employeeName", " Ana "},
                  {"startAt", ts(start)},
                  {"endAt", ts(start.addSecs(1800))},
                  {"clientPhone", " 061 111 222 "}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

// Rebuilds the inputs of manualCallEntries: the parsed documents, and their blocks sorted by
// start. One reservation can yield several blocks or none.
QList<DesktopManualCallEntry> callsOf(const QList<QPair<QString, QVariantMap>> &reservations, const QDateTime &now) {
    QList<GlobalReservationDoc> docs;
    QList<ReservationBlock> blocks;
    for (const auto &[id, data] : reservations) {
        docs << docOf(id, data);
        // Blocks are made from the parsed document's data, not from the raw map, so both inputs
        // describe the same reservation.
        blocks += ReservationBlock::fromDocMany(id, docs.last().data);
    }
    // The stable sort keeps blocks with equal starts in the order the reservations were given, so
    // results do not vary between runs.
    std::stable_sort(blocks.begin(), blocks.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    return manualCallEntries(docs, blocks, now);
}

}  // namespace

class TestDesktopHubRows : public QObject {
    Q_OBJECT
private slots:
    void chatRowKinds_data();
    void chatRowKinds();
    void ownerUnread_data();
    void ownerUnread();
    void readDateTime_data();
    void readDateTime();
    void chatRowLines();
    void rowsOrderUnreadThenLatest();
    void consultationRows_data();
    void consultationRows();
    void chatHubLanguage_data();
    void chatHubLanguage();
    void manualCallDays_data();
    void manualCallDays();
    void manualCallEntryLines();
};

void TestDesktopHubRows::chatRowKinds_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("list");  // "active", "archived" or "none"
    QTest::addColumn<int>("unread");
    const QVariantMap archived{{"ownerArchived", true}};
    // Neither a chat flag nor a chat state is needed: one message on a pending reservation is
    // enough. Only an explicit false switches the chat off.
    QTest::newRow("one message, no chat flag, no state") << chatReservation() << "active" << 0;
    // The padded, capitalised status still counts, so it is trimmed and compared without regard to
    // case.
    QTest::newRow("confirmed") << chatReservation({{"status", " Confirmed "}}) << "active" << 0;
    QTest::newRow("chat off") << chatReservation({{"chat", false}}) << "none" << 0;
    QTest::newRow("no messages") << chatReservation({{"chat_messages", QVariantMap{}}}) << "none" << 0;
    QTest::newRow("done") << chatReservation({{"status", "done"}}) << "none" << 0;
    // A consultation with messages stays out of both chat lists, since consultations have rows of
    // their own.
    QTest::newRow("consultation") << chatReservation(
                                         {{"consultation", true}, {"consultationStatus", "consultation_active"}})
                                  << "none" << 0;
    QTest::newRow("archived, all read") << chatReservation(
                                               {{"chat_state", archived}, {"chat_unread", QVariantMap{{"owner", 0}}}})
                                        << "archived" << 0;
    // Two unread messages outweigh the archived flag: the row leaves the archive and returns to
    // the active list, so a new message is not hidden there.
    QTest::newRow("archived with unread comes back")
        << chatReservation({{"chat_state", archived}, {"chat_unread", QVariantMap{{"owner", 2}}}}) << "active" << 2;
}

void TestDesktopHubRows::chatRowKinds() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, list);
    QFETCH(int, unread);
    const QList<GlobalReservationDoc> docs{docOf("r1", data)};
    // Both lists are built from the same document, so a row that appears in the wrong list, or in
    // both, fails the size checks.
    const auto active = chatEntries(docs, kPath, false, kNow);
    const auto archived = chatEntries(docs, kPath, true, kNow);
    QCOMPARE(active.size(), list == "active" ? 1 : 0);
    QCOMPARE(archived.size(), list == "archived" ? 1 : 0);
    if (list != "none") QCOMPARE((list == "active" ? active : archived).first().unread, unread);
}

void TestDesktopHubRows::ownerUnread_data() {
    QTest::addColumn<QVariant>("chatUnread");
    QTest::addColumn<int>("count");
    // The count is read leniently: numbers and numeric text are accepted and 2.9 is cut to 2. A
    // value that cannot be read, a missing owner or a chat_unread that is not a map gives 0.
    QTest::newRow("integer") << QVariant(QVariantMap{{"owner", qint64(4)}}) << 4;
    QTest::newRow("text") << QVariant(QVariantMap{{"owner", "3"}}) << 3;
    QTest::newRow("fraction truncated") << QVariant(QVariantMap{{"owner", 2.9}}) << 2;
    QTest::newRow("not a number") << QVariant(QVariantMap{{"owner", "x"}}) << 0;
    QTest::newRow("no owner") << QVariant(QVariantMap{{"client", 5}}) << 0;
    QTest::newRow("not a map") << QVariant(7) << 0;
    QTest::newRow("missing") << QVariant() << 0;
}

void TestDesktopHubRows::ownerUnread() {
    QFETCH(QVariant, chatUnread);
    QFETCH(int, count);
    QVariantMap data;
    // An invalid variant stands for a missing field, so the key is left out rather than stored
    // without a value.
    if (chatUnread.isValid()) data.insert("chat_unread", chatUnread);
    QCOMPARE(ownerUnreadCount(data), count);
}

void TestDesktopHubRows::readDateTime_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("expected");
    // The 5 seconds show that the conversions keep more than the minutes that labels display.
    const QDateTime t(QDate(2025, 3, 7), QTime(14, 30, 5));
    QTest::newRow("time stamp") << ts(t) << t;
    QTest::newRow("date-time") << QVariant(t) << t;
    QTest::newRow("milliseconds") << QVariant(t.toMSecsSinceEpoch()) << t;
    // ISO text is refused although it holds a valid date, and so is a fractional number; a whole
    // number is read as milliseconds since the epoch.
    QTest::newRow("text") << QVariant(t.toString(Qt::ISODate)) << QDateTime();
    QTest::newRow("fraction") << QVariant(1.5) << QDateTime();
}

void TestDesktopHubRows::readDateTime() {
    QFETCH(QVariant, value);
    QFETCH(QDateTime, expected);
    // The full qualification is needed because the test slot readDateTime hides the function of
    // that name inside this class.
    const auto read = calendar::detail::readDateTime(value);
    // An invalid expected value stands for no result, so the comparison below runs only when
    // something was read.
    QCOMPARE(read.has_value(), expected.isValid());
    if (read) QCOMPARE(*read, expected);
}

// Title and employee fall back field by field, the shown time from the start to the chat's
// last change; the path is the one the chat calls take.
void TestDesktopHubRows::chatRowLines() {
    const QDateTime chatAt(QDate(2025, 3, 12), QTime(9, 5));
    // Row r2 has no start and no names, so it must show the email, the employee id and the time of
    // the chat's last change.
    QVariantMap noStart =
        chatReservation({{"clientEmail", "sara@x.ba"}, {"employeeId", "e7"}, {"chat_updatedAt", ts(chatAt)}});
    noStart.remove("startAt");
    noStart.remove("clientName");
    noStart.remove("employeeName");
    // Row r3 has a blank name and no start, employee or chat time. It gets the title "Klijent" and
    // the current time, and its subtitle ends there without a trailing separator.
    QVariantMap nobody = chatReservation({{"clientName", "  "}});
    nobody.remove("startAt");
    nobody.remove("employeeName");
    const auto rows =
        chatEntries({docOf("r1", chatReservation()), docOf("r2", noStart), docOf("r3", nobody)}, kPath, false, kNow);
    QCOMPARE(rows.size(), 3);
    // Rows are looked up by id, since their order is not what this test checks.
    QHash<QString, DesktopActiveChatEntry> byId;
    for (const auto &r : rows) byId.insert(r.docId, r);
    QCOMPARE(byId["r1"].title, QStringLiteral("Amra"));
    QCOMPARE(byId["r1"].subtitle, QString::fromUtf8("07.03.2025 • 14:30 • Ana"));
    QCOMPARE(byId["r1"].reservationPath, QStringLiteral("business_sarajevo/b1/reservations_slots/r1"));
    // Without a chat_updatedAt the last activity is the reservation's start, 14:30 on 7 March.
    QCOMPARE(byId["r1"].lastActivityAt, QDateTime(QDate(2025, 3, 7), QTime(14, 30)));
    QCOMPARE(byId["r2"].title, QStringLiteral("sara@x.ba"));
    QCOMPARE(byId["r2"].subtitle, QString::fromUtf8("12.03.2025 • 09:05 • e7"));
    QCOMPARE(byId["r2"].lastActivityAt, chatAt);
    QCOMPARE(byId["r3"].title, QStringLiteral("Klijent"));
    QCOMPARE(byId["r3"].subtitle, QString::fromUtf8("13.03.2025 • 10:00"));
}

void TestDesktopHubRows::rowsOrderUnreadThenLatest() {
    const auto at = [](int h) { return ts(QDateTime(QDate(2025, 3, 12), QTime(h, 0))); };
    // The unread chat changed at 6:00, earlier than the other two, and still comes first. Among
    // the read ones 11:00 precedes 8:00.
    const QList<GlobalReservationDoc> docs{
        docOf("older", chatReservation({{"chat_updatedAt", at(8)}})),
        docOf("newer", chatReservation({{"chat_updatedAt", at(11)}})),
        docOf("unread", chatReservation({{"chat_updatedAt", at(6)}, {"chat_unread", QVariantMap{{"owner", 1}}}}))};
    const auto rows = chatEntries(docs, kPath, false, kNow);
    QCOMPARE(ids(rows), (QStringList{"unread", "newer", "older"}));
    QCOMPARE(unreadChatCount(rows), 1);

    // Consultations follow the same order, here with the time taken from updatedAt. The owner's
    // count "2" is text and must still mark the row as unread, or c-unread, changed at 7:00, would
    // come last.
    const QList<GlobalReservationDoc> consultations{
        docOf("c-old", {{"consultation", true}, {"consultationStatus", "consultation_active"}, {"updatedAt", at(8)}}),
        docOf("c-new", {{"consultation", true}, {"consultationStatus", "consultation_pending"}, {"updatedAt", at(9)}}),
        docOf("c-unread", {{"consultation", true},
                           {"consultationStatus", "consultation_active"},
                           {"updatedAt", at(7)},
                           {"chat_unread", QVariantMap{{"owner", "2"}}}})};
    QCOMPARE(ids(consultationEntriesFromGlobal(consultations, kPath, kNow)),
             (QStringList{"c-unread", "c-new", "c-old"}));
}

void TestDesktopHubRows::consultationRows_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("subtitle");  // empty: no row
    QTest::addColumn<bool>("open");
    // Exactly one day before kNow, so it falls on the previous date. The other value is 00:30 on
    // kNow's own date, close to the edge of what still counts as today.
    const QVariant yesterday = ts(kNow.addDays(-1));
    const QVariant earlierToday = ts(QDateTime(kNow.date(), QTime(0, 30)));
    const QVariantMap base{{"consultation", true}, {"clientName", "Lejla"}};
    auto with = [&](QVariantMap extra) {
        QVariantMap m = base;
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
        return m;
    };
    // A finished consultation needs a change today to show. This one changed yesterday and gets no
    // row, while the next case differs only in its time.
    QTest::newRow("done yesterday") << with({{"consultationStatus", "consultation_done"}, {"updatedAt", yesterday}})
                                    << QString() << false;
    QTest::newRow("done today") << with({{"consultationStatus", "consultation_done"}, {"updatedAt", earlierToday}})
                                << QString::fromUtf8("Konsultacije • Zavrseno") << false;
    // There is no updatedAt, so chat_updatedAt decides the day. Cancelled and done share the same
    // closing word.
    QTest::newRow("cancelled today, time from the chat")
        << with({{"consultationStatus", "consultation_cancelled"}, {"chat_updatedAt", earlierToday}})
        << QString::fromUtf8("Konsultacije • Zavrseno") << false;
    // An enquiry adds "Upit" between the default heading and the state, and a pending consultation
    // counts as open.
    QTest::newRow("enquiry without services")
        << with({{"consultationStatus", "consultation_pending"}, {"serviceOnDemand", true}})
        << QString::fromUtf8("Konsultacije • Upit • Aktivno") << true;
    // Without a consultationStatus the general status is used. Only the first service is named,
    // trimmed, and Feniranje does not appear.
    QTest::newRow("status from the status field")
        << with({{"status", "consultation_active"},
                 {"services", QVariantList{QVariantMap{{"name", " Balayage "}}, QVariantMap{{"name", "Feniranje"}}}}})
        << QString::fromUtf8("Balayage • Aktivno") << true;
    // A plain text entry is not taken for a service name, so the heading falls back to
    // "Konsultacije".
    QTest::newRow("first service not a map")
        << with({{"consultationStatus", "consultation_active"}, {"services", QVariantList{"Balayage"}}})
        << QString::fromUtf8("Konsultacije • Aktivno") << true;
    // A consultation status alone does not make a consultation: the flag is missing here and the
    // reservation's own status is plain pending.
    QTest::newRow("not a consultation") << QVariantMap{{"consultationStatus", "consultation_active"},
                                                       {"status", "pending"}}
                                        << QString() << false;
}

// Finished consultations show for the rest of the day they last changed on, never as open.
void TestDesktopHubRows::consultationRows() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, subtitle);
    QFETCH(bool, open);
    const auto rows = consultationEntriesFromGlobal({docOf("c1", data)}, kPath, kNow);
    QCOMPARE(rows.size(), subtitle.isEmpty() ? 0 : 1);
    // Stops before first() is called on an empty list; the size check above has already settled
    // the cases without a row.
    if (rows.isEmpty()) return;
    QCOMPARE(rows.first().subtitle, subtitle);
    QCOMPARE(rows.first().title, QStringLiteral("Lejla"));
    // activeConsultationEntries takes the finished rows and keeps the open ones, so a consultation
    // that ended today is shown but not kept here.
    QCOMPARE(activeConsultationEntries(rows).size(), open ? 1 : 0);
}

void TestDesktopHubRows::chatHubLanguage_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("title");
    QTest::newRow("hr") << QLocale(QLocale::Croatian) << "Aktivni chatovi";
    // The script is named because Qt's default for Serbian is Cyrillic, and this case is about the
    // Latin one.
    QTest::newRow("sr Latin") << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia) << "Aktivni chatovi";
    QTest::newRow("bs") << QLocale(QLocale::Bosnian) << "Aktivni chatovi";
    // A language without its own texts gets the English ones.
    QTest::newRow("de") << QLocale(QLocale::German) << "Active chats";
    QTest::newRow("en") << QLocale(QLocale::English) << "Active chats";
}

void TestDesktopHubRows::chatHubLanguage() {
    QFETCH(QLocale, locale);
    QFETCH(QString, title);
    QCOMPARE(chatHubTexts(locale).title, title);
}

// Which reservations are called on a day: the next working day's, where the earliest block
// decides; and the heading their day gets.
void TestDesktopHubRows::manualCallDays_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("heading");
    // Friday is the day after, so its heading starts with "Sutra". Seen from Friday or Saturday,
    // Monday is more than one day away and the heading is the bare date.
    QTest::newRow("Thursday calls Friday")
        << QDateTime(QDate(2025, 3, 13), QTime(9, 0)) << QStringList{"fri"} << QString::fromUtf8("Sutra · 14.03.2025.");
    QTest::newRow("Friday calls Monday") << QDateTime(QDate(2025, 3, 14), QTime(9, 0))
                                         << QStringList{"mon-early", "mon", "mon-split"} << "17.03.2025.";
    // The late hour makes no difference: the date of `now` selects the day, and Sunday's
    // reservations are passed over.
    QTest::newRow("Saturday skips Sunday")
        << QDateTime(QDate(2025, 3, 15), QTime(23, 0)) << QStringList{"mon-early", "mon", "mon-split"} << "17.03.2025.";
}

void TestDesktopHubRows::manualCallDays() {
    QFETCH(QDateTime, now);
    QFETCH(QStringList, listed);
    QFETCH(QString, heading);
    const auto on = [](int day, int h, int m = 0) { return QDateTime(QDate(2025, 3, day), QTime(h, m)); };
    // A client who booked in the app with an account and a device token can be reached by push and
    // needs no call. These fields replace the owner booking of the fixture.
    const QVariantMap accountWithToken{{"bookingSource", "client_app"}, {"clientUid", "u1"}, {"clientFCM", "tok"}};
    // A segmented reservation whose first part is on Monday and the second on Tuesday.
    const QVariantMap split{
        {"segmentPlan",
         QVariantList{
             QVariantMap{
                 {"kind", "active"}, {"employeeId", "A"}, {"startAt", ts(on(17, 15))}, {"endAt", ts(on(17, 16))}},
             QVariantMap{
                 {"kind", "active"}, {"employeeId", "A"}, {"startAt", ts(on(18, 9))}, {"endAt", ts(on(18, 10))}}}}};
    // A reservation without an employee yields no blocks, so there is no start to place it on a
    // day and it cannot be listed.
    QVariantMap noEmployee = callReservation(on(17, 12));
    noEmployee.remove("employeeId");
    // The excluded reservations lie on Monday 17 March, the day that is called, so their own
    // fields keep them out and not their date. "block" is left out by its client name although it
    // is confirmed, and "fri-2" repeats the push case for the Thursday row.
    const QList<QPair<QString, QVariantMap>> reservations{
        {"fri", callReservation(on(14, 10))},
        {"sun", callReservation(on(16, 10))},
        {"mon", callReservation(on(17, 11))},
        {"mon-split", callReservation(on(17, 15), split)},
        {"mon-early", callReservation(on(17, 8, 15), {{"status", " Pending "}})},
        // Its first part is on Sunday: only the earliest block decides, so it is never called.
        {"sun-then-mon",
         callReservation(on(16, 9), {{"segmentPlan", QVariantList{QVariantMap{{"kind", "active"},
                                                                              {"employeeId", "A"},
                                                                              {"startAt", ts(on(17, 9))},
                                                                              {"endAt", ts(on(17, 10))}},
                                                                  QVariantMap{{"kind", "active"},
                                                                              {"employeeId", "A"},
                                                                              {"startAt", ts(on(16, 9))},
                                                                              {"endAt", ts(on(16, 9, 30))}}}}})},
        {"block", callReservation(on(17, 9), {{"status", "confirmed"}, {"clientName", " block "}})},
        {"blocked", callReservation(on(17, 9), {{"status", "blocked"}})},
        {"consultation", callReservation(on(17, 9), {{"consultation", true}, {"consultationStatus", "confirmed"}})},
        {"enquiry", callReservation(on(17, 9), {{"serviceOnDemand", true}})},
        {"cancelled", callReservation(on(17, 9), {{"status", "cancelled"}})},
        {"done", callReservation(on(17, 9), {{"status", "done"}})},
        {"no blocks", noEmployee},
        {"reached by push", callReservation(on(17, 9), accountWithToken)},
        {"fri-2", callReservation(on(14, 18), accountWithToken)}};
    const auto entries = callsOf(reservations, now);
    QStringList got;
    for (const auto &e : entries) got << e.block.docId;
    // The order is by start: 8:15, 11:00, then 15:00. The split reservation appears once although
    // it has a block on each of two days.
    QCOMPARE(got, listed);
    QCOMPARE(manualCallDayLabel(entries.first().block.start, now), heading);
}

void TestDesktopHubRows::manualCallEntryLines() {
    const QDateTime friday(QDate(2025, 3, 14), QTime(10, 0));
    // Names are trimmed before duplicates are removed, so the two spellings of Šišanje count as
    // one. The blank name and the plain text "Brada" are skipped.
    const QVariantList services{QVariantMap{{"name", " Šišanje "}}, QVariantMap{{"name", "Šišanje"}},
                                QVariantMap{{"name", ""}}, "Brada", QVariantMap{{"name", "Pranje"}}};
    // With no services stored, serviceNames supplies the text and its blank entry is dropped. The
    // blank client name becomes "Klijent", while a missing phone or employee stays empty.
    QVariantMap noPhone = callReservation(
        friday.addSecs(3600),
        {{"clientName", "  "}, {"manualCallCompleted", true}, {"serviceNames", QVariantList{" ", "Feniranje"}}});
    noPhone.remove("clientPhone");
    noPhone.remove("employeeName");
    // Starts run from 10:00 to 12:30 in the order a to d, which is why the checks can use fixed
    // indexes. For c and d the phone is the first field with content: a blank clientPhone leads to
    // the number in phone, and a null and an empty one lead on to clientMobile.
    const auto entries = callsOf(
        {{"a", callReservation(friday, {{"services", services}})},
         {"b", noPhone},
         {"c", callReservation(friday.addSecs(7200), {{"clientPhone", "  "}, {"phone", 38761}})},
         {"d",
          callReservation(friday.addSecs(9000),
                          {{"clientPhone", QVariant::fromValue(nullptr)}, {"phone", ""}, {"clientMobile", "062 5"}})}},
        friday.addDays(-1));
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0].clientName, QStringLiteral("Sara S"));
    QCOMPARE(entries[0].phone, QStringLiteral("061 111 222"));
    QCOMPARE(entries[0].servicesText, QString::fromUtf8("Šišanje, Pranje"));
    QCOMPARE(entries[0].employeeName, QStringLiteral("Ana"));
    QVERIFY(!entries[0].completed);
    QCOMPARE(entries[1].clientName, QStringLiteral("Klijent"));
    QCOMPARE(entries[1].phone, QString());
    QCOMPARE(entries[1].servicesText, QStringLiteral("Feniranje"));
    QCOMPARE(entries[1].employeeName, QString());
    QVERIFY(entries[1].completed);
    QCOMPARE(entries[2].phone, QStringLiteral("38761"));
    QCOMPARE(entries[3].phone, QStringLiteral("062 5"));
    // Of the four entries b is already marked as called, which leaves three.
    QCOMPARE(manualCallsToCall(entries), 3);
    QCOMPARE(manualCallDayLabel(friday, friday), QString::fromUtf8("Danas · 14.03.2025."));
}

ZD_REGISTER_TEST(TestDesktopHubRows)

#include "shared/base/business_path.h"
#include "tst_desktop_hub_rows.moc"
