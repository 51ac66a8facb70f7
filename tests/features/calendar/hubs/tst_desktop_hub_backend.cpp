// The hub lists and the manual-call mark against the real local backend: the lists follow the
// live listener's version and the date and nothing else; a mark is stored as exactly two
// fields, and a mark that cannot be stored goes back where it was.

#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/hubs/desktop_hub_lists.h"
#include "features/calendar/hubs/manual_calls_sheet_state.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace calendar;
using namespace calendar::detail;
using testsupport::await;
using testsupport::waitFor;

namespace {

const QString kBackendCity = QStringLiteral("business_sarajevo");
const QString kBackendBusiness = QStringLiteral("b1");
const base::BusinessPath kBackendPath = base::BusinessPath::fromCityCollection(kBackendCity, kBackendBusiness);
const QDateTime kThursday(QDate(2025, 3, 13), QTime(9, 0));
const QDateTime kFriday = kThursday.addDays(1);

QVariant backendTs(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
QString pathOf(const QString &id) { return kBackendCity + "/" + kBackendBusiness + "/reservations_slots/" + id; }

// An owner's booking for a client whose device no notification reaches, at `start`.
QVariantMap callReservation(const QDateTime &start, const QString &client) {
    return {{"status", "confirmed"},
            {"bookingSource", "owner_app"},
            {"clientId", "c1"},
            {"clientName", client},
            {"employeeId", "A"},
            {"employeeName", "Ana"},
            {"startAt", backendTs(start)},
            {"endAt", backendTs(start.addSecs(1800))},
            {"updatedAt", backendTs(kThursday.addDays(-3))}};
}

QStringList callIds(const QList<DesktopManualCallEntry> &entries) {
    QStringList out;
    for (const auto &e : entries) out << e.block.docId;
    return out;
}

QCoro::Task<> storeMark(docs::Firestore *firestore, QString docId, bool completed) {
    co_await setManualCallCompleted(*firestore, kBackendPath, docId, completed);
}

}  // namespace

class TestDesktopHubBackend : public QObject {
    Q_OBJECT
private slots:
    void listsFollowVersionAndDayOnly();
    void manualCallMarkIsStoredAsTwoFields();
    void sheetStateRevertsAMarkThatFails();
};

void TestDesktopHubBackend::listsFollowVersionAndDayOnly() {
    testsupport::TestCloud cloud;
    cloud.seed(pathOf("fri"), callReservation(kFriday.addSecs(3600), "Sara"));
    cloud.seed(pathOf("mon"), callReservation(kFriday.addDays(3), "Mina"));
    SlotGlobalListener listener(cloud.firestore());
    listener.attach(kBackendPath, kThursday.addDays(-1));
    QVERIFY(waitFor([&] { return listener.version() > 0 && !listener.loading(); }));

    DesktopHubLists lists;
    QVERIFY(lists.refreshDerivedReservationViews(listener, kBackendPath, kThursday));
    QCOMPARE(callIds(lists.manualCalls()), QStringList{"fri"});
    QCOMPARE(lists.derivedDayKey(), std::optional<QString>("2025-3-13"));
    const QList<DesktopManualCallEntry> thursdayCalls = lists.manualCalls();

    // The same version on the same day, later in the day: the very same lists.
    QVERIFY(!lists.refreshDerivedReservationViews(listener, kBackendPath, kThursday.addSecs(8 * 3600)));
    QVERIFY(lists.manualCalls().isSharedWith(thursdayCalls));

    // The same version on the next day: the calls are now Monday's.
    QVERIFY(lists.refreshDerivedReservationViews(listener, kBackendPath, kFriday));
    QCOMPARE(callIds(lists.manualCalls()), QStringList{"mon"});

    // A new snapshot on the same day computes again and brings the new chat.
    const qint64 version = listener.version();
    QVariantMap chat = callReservation(kFriday.addSecs(7200), "Lejla");
    chat.insert("chat_messages", QVariantMap{{"c1", QVariantMap{{"text", "Dobar dan"}}}});
    chat.insert("chat_unread", QVariantMap{{"owner", 1}});
    cloud.seed(pathOf("chat"), chat);
    QVERIFY(waitFor([&] { return listener.version() > version; }));
    QVERIFY(lists.activeChats().isEmpty());
    QVERIFY(lists.refreshDerivedReservationViews(listener, kBackendPath, kFriday));
    QCOMPARE(lists.activeChats().size(), 1);
    QCOMPARE(lists.activeChats().first().reservationPath, pathOf("chat"));
    QCOMPARE(lists.counts(listener).chatsUnread, 1);

    // Another business (the listener serves this one) gets nothing of it.
    lists.reset();
    QVERIFY(lists.refreshDerivedReservationViews(
        listener, base::BusinessPath::fromCityCollection(kBackendCity, QStringLiteral("b2")), kFriday));
    QVERIFY(lists.activeChats().isEmpty());
    QVERIFY(lists.manualCalls().isEmpty());
}

void TestDesktopHubBackend::manualCallMarkIsStoredAsTwoFields() {
    testsupport::TestCloud cloud;
    const QVariantMap seeded = callReservation(kFriday, "Sara");
    cloud.seed(pathOf("r1"), seeded);
    auto others = [&] {
        QVariantMap fields = cloud.read(pathOf("r1"))->fields;
        fields.remove("manualCallCompleted");
        fields.remove("manualCallCompletedAt");
        return fields;
    };
    const QVariantMap before = others();

    await(storeMark(&cloud.firestore(), "r1", true));
    QVariantMap stored = cloud.read(pathOf("r1"))->fields;
    QCOMPARE(stored.value("manualCallCompleted"), QVariant(true));
    QVERIFY(docs::asTimestamp(stored.value("manualCallCompletedAt")).has_value());
    QCOMPARE(others(), before);  // "updatedAt" included

    await(storeMark(&cloud.firestore(), "r1", false));
    stored = cloud.read(pathOf("r1"))->fields;
    QCOMPARE(stored.value("manualCallCompleted"), QVariant(false));
    QVERIFY(!stored.contains("manualCallCompletedAt"));
    QCOMPARE(others(), before);

    // A reservation that no longer exists is not created by the mark.
    QString code;
    try {
        await(storeMark(&cloud.firestore(), "gone", true));
    } catch (const docs::DocsError &e) {
        code = e.code();
    }
    QCOMPARE(code, QStringLiteral("not-found"));
    QVERIFY(!cloud.read(pathOf("gone")));
}

void TestDesktopHubBackend::sheetStateRevertsAMarkThatFails() {
    testsupport::TestCloud cloud;
    cloud.seed(pathOf("a"), callReservation(kFriday, "Sara"));
    cloud.seed(pathOf("b"), callReservation(kFriday.addSecs(3600), "Mina"));
    SlotGlobalListener listener(cloud.firestore());
    listener.attach(kBackendPath, kThursday.addDays(-1));
    QVERIFY(waitFor([&] { return listener.version() > 0 && !listener.loading(); }));
    QList<DesktopManualCallEntry> entries = manualCallEntries(listener.activeDocs(), listener.blocks(), kThursday);
    QCOMPARE(entries.size(), 2);
    // Two entries of one reservation: the later one's mark counts.
    DesktopManualCallEntry again = entries[1];
    again.completed = true;
    entries.append(again);

    docs::Firestore *firestore = &cloud.firestore();
    ManualCallsSheetState state(
        entries, [firestore](QString id, bool completed) { return storeMark(firestore, std::move(id), completed); });
    QCOMPARE(callIds(state.toCall()), QStringList{"a"});
    QCOMPARE(callIds(state.called()), (QStringList{"b", "b"}));
    QSignalSpy failures(&state, &ManualCallsSheetState::saveFailed);

    // Stored: the entry moves at once and stays.
    QCoro::Task<> tick = state.setCompleted(entries[0], true);
    QVERIFY(state.isSaving("a"));
    QVERIFY(state.called().size() == 3);
    await(std::move(tick));
    QVERIFY(!state.isSaving("a"));
    QVERIFY(state.isCompleted("a"));
    QCOMPARE(cloud.read(pathOf("a"))->fields.value("manualCallCompleted"), QVariant(true));

    // The document is gone: the entry goes back to its tab and the failure is told once; a
    // second change while the first is under way is ignored.
    cloud.commit({docs::WriteBuilder::remove(pathOf("b"))});
    QCoro::Task<> untick = state.setCompleted(entries[1], false);
    QVERIFY(!state.isCompleted("b"));
    QCoro::Task<> ignored = state.setCompleted(entries[1], true);
    QVERIFY(!state.isCompleted("b"));
    await(std::move(ignored));
    await(std::move(untick));
    QVERIFY(state.isCompleted("b"));
    QVERIFY(!state.isSaving("b"));
    QCOMPARE(failures.size(), 1);
    QVERIFY(!cloud.read(pathOf("b")));
}

ZD_REGISTER_TEST(TestDesktopHubBackend)

#include "shared/base/business_path.h"
#include "tst_desktop_hub_backend.moc"
