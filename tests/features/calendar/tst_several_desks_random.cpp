// Three or more desks of one salon on one backend, each acting from its own, possibly stale, view:
// bookings, blocks, status changes, cancellations, moves, segment drags and service edits in a
// random order fixed by the seed. After every step no employee may be held twice at once, every
// holding reservation's keys and locks must be stored and nothing stored without its reservation,
// and no equipment unit may be taken beyond its capacity. A failure prints the seed and every
// step that led to it (bench/several_desks runs many more seeds).

#include "several_desks_run.h"

#include "platform/docs/model/value.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/test_cloud.h"
#include "support/test_main.h"

#include <QtTest/QTest>

namespace {

const QString kBusiness = QStringLiteral("business_sarajevo/b1");
const QString kDay = QStringLiteral("2025-03-10");

QVariant at(int minute) {
    return QVariant::fromValue(
        docs::Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 10), QTime(minute / 60, minute % 60))));
}

// A day written by hand: reservations with their keys, and the used-slots document holding the
// keys and locks given.
class HandWrittenDay {
public:
    void reservation(const QString &id, const QString &employee, int start, int end, const QStringList &keys,
                     const QString &status = QStringLiteral("confirmed"), const QVariantList &plan = {}) {
        QVariantList list;
        for (const QString &k : keys) list << k;
        QVariantMap fields{{"reservationId", id}, {"status", status}, {"employeeId", employee}, {"startAt", at(start)},
                           {"endAt", at(end)},    {"dateYmd", kDay},  {"usedSlotsDocId", kDay}, {"usedSlotKeys", list}};
        if (!plan.isEmpty()) fields.insert("segmentPlan", plan);
        m_docs.append({kBusiness + "/reservations_slots/" + id, fields});
    }
    static QVariantMap segment(const QString &kind, const QVariant &employee, int start, int end) {
        return {{"kind", kind}, {"employeeId", employee}, {"startAt", at(start)}, {"endAt", at(end)}};
    }
    void key(const QString &k) {
        m_keys.insert(k, true);
        if (k.startsWith("res_")) m_equipment.insert(k, true);
    }
    void lock(const QString &reservation, const QString &employee, int start, int end) {
        const booking::UsedSlotEmployeeLock l{
            booking::UsedSlotLockId::of(reservation, employee, start, end), reservation, employee, kDay, start, end};
        m_locks.insert(l.lockId, l.toMap());
    }
    void writeTo(testsupport::TestCloud &cloud) {
        m_docs.append({kBusiness + "/used_slots/" + kDay, {{"keys", m_keys}, {"k", m_equipment}, {"l", m_locks}}});
        m_docs.append(
            {kBusiness + "/services/list", {{"equipment", QVariantMap{{"lampa", QVariantMap{{"name", "Lampa"}}}}}}});
        cloud.seedAll(m_docs);
    }

private:
    QList<QPair<QString, QVariantMap>> m_docs;
    QVariantMap m_keys, m_equipment, m_locks;
};

}  // namespace

class TestSeveralDesksRandom : public QObject {
    Q_OBJECT
private slots:
    void checkSeesWhatIsWrong_data();
    void checkSeesWhatIsWrong();
    void storedStateHoldsAfterEveryStep_data();
    void storedStateHoldsAfterEveryStep();
};

// The check itself, on days written by hand: each kind of wrong state is named, a sound day
// (a passive part hosting another booking, keys written at a coarser step) passes.
void TestSeveralDesksRandom::checkSeesWhatIsWrong_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("problem");  // a part of the one problem expected; empty: none
    QTest::newRow("sound") << "sound"
                           << "";
    QTest::newRow("one employee held twice") << "twice"
                                             << "A held twice";
    QTest::newRow("a lock of no reservation") << "ghost lock"
                                              << "of no holding reservation";
    QTest::newRow("a cancelled reservation's lock left") << "cancelled"
                                                         << "of no holding reservation";
    QTest::newRow("a key of no reservation") << "ghost key"
                                             << "key B|2025-03-10|12:00 of no holding reservation";
    QTest::newRow("a reservation's key not stored") << "unstored key"
                                                    << "its key A|2025-03-10|10:00 is not stored";
    QTest::newRow("a reservation's time not locked") << "unlocked"
                                                     << "R1 (confirmed): A 10:00-11:00 is not locked";
    QTest::newRow("a lock past its reservation") << "long lock"
                                                 << "beyond its reservation's time";
    QTest::newRow("one lamp needed by two") << "lamp twice"
                                            << "lampa needed by 2 reservations";
    QTest::newRow("a unit the lamp does not have") << "second lamp"
                                                   << "beyond the 1 units of lampa";
}

void TestSeveralDesksRandom::checkSeesWhatIsWrong() {
    QFETCH(QString, state);
    QFETCH(QString, problem);
    testsupport::TestCloud cloud;
    HandWrittenDay day;
    const QString a10 = "A|2025-03-10|10:00";
    // R1: A 10:00-11:00. R2: B 12:00-12:30.
    day.reservation("R1", "A", 600, 660, {a10});
    if (state != "unstored key") day.key(a10);
    day.lock("R1", "A", 600, 630);
    if (state != "unlocked") day.lock("R1", "A", 630, 660);
    day.reservation("R2", "B", 720, 750, {});
    day.lock("R2", "B", 720, state == "long lock" ? 765 : 750);
    if (state == "sound") {
        // A passive part hosts another booking; a lamp at a 30-minute step, then the next client's.
        day.reservation("R3", "C", 600, 660, {"res_lampa_0|2025-03-10|10:00", "res_lampa_0|2025-03-10|10:30"},
                        "pending",
                        {HandWrittenDay::segment("active", "C", 600, 615),
                         HandWrittenDay::segment("passive", docs::nullValue(), 615, 645),
                         HandWrittenDay::segment("active", "C", 645, 660)});
        day.lock("R3", "C", 600, 615);
        day.lock("R3", "C", 645, 660);
        day.reservation("R4", "C", 615, 645, {});
        day.lock("R4", "C", 615, 645);
        day.reservation("R5", "B", 660, 690, {"res_lampa_0|2025-03-10|11:00"});
        day.lock("R5", "B", 660, 690);
        for (const char *k :
             {"res_lampa_0|2025-03-10|10:00", "res_lampa_0|2025-03-10|10:30", "res_lampa_0|2025-03-10|11:00"})
            day.key(k);
    } else if (state == "twice") {
        day.reservation("R3", "A", 645, 705, {});
        day.lock("R3", "A", 645, 705);
    } else if (state == "ghost lock") {
        day.lock("R9", "C", 900, 930);
    } else if (state == "cancelled") {
        day.reservation("R3", "C", 900, 930, {}, "cancelled");
        day.lock("R3", "C", 900, 930);
    } else if (state == "ghost key") {
        day.key("B|2025-03-10|12:00");
    } else if (state == "lamp twice" || state == "second lamp") {
        // Keys at a 30-minute step: R3's lamp at 10:30 stands for 10:30-11:00, R4's starts 10:45.
        const QString second = state == "lamp twice" ? "res_lampa_0|2025-03-10|10:45" : "res_lampa_1|2025-03-10|10:45";
        day.reservation("R3", "C", 600, 660, {"res_lampa_0|2025-03-10|10:00", "res_lampa_0|2025-03-10|10:30"});
        day.lock("R3", "C", 600, 660);
        day.reservation("R4", "B", 645, 705, {second});
        day.lock("R4", "B", 645, 705);
        for (const QString &k :
             {QStringLiteral("res_lampa_0|2025-03-10|10:00"), QStringLiteral("res_lampa_0|2025-03-10|10:30"), second})
            day.key(k);
    }
    day.writeTo(cloud);

    const QStringList found = severaldesks::storedStateProblems(cloud.store(), kBusiness);
    if (problem.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        return;
    }
    QVERIFY2(found.size() >= 1 && found.first().contains(problem), qPrintable(found.join('\n')));
}

void TestSeveralDesksRandom::storedStateHoldsAfterEveryStep_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("desks");
    QTest::addColumn<int>("togetherPercent");
    QTest::addColumn<QStringList>("leftOut");
    for (const quint32 seed : {11u, 23u, 47u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << 3 << 0 << QStringList();
    QTest::newRow("seed 5, four desks") << 5u << 4 << 0 << QStringList();
    // Two desks sending at once: whichever way the backend interleaves their requests, the
    // stored state must hold (two drags of one segment, or a drag and a denial, at once left
    // locks behind while the drag's commit was not guarded by what it read).
    QTest::newRow("seed 31, two desks at once") << 31u << 3 << 40 << QStringList();
}

void TestSeveralDesksRandom::storedStateHoldsAfterEveryStep() {
    QFETCH(quint32, seed);
    QFETCH(int, desks);
    QFETCH(int, togetherPercent);
    QFETCH(QStringList, leftOut);
    severaldesks::RunOptions options;
    options.seed = seed;
    options.desks = desks;
    options.steps = 40;
    options.togetherPercent = togetherPercent;
    options.leftOut = leftOut;
    const severaldesks::RunResult result = severaldesks::runSeveralDesks(options);
    QVERIFY2(result.ok, qPrintable(result.report(seed)));
    // The run exercised the desks: most steps may be refused, but not every one.
    QVERIFY2(result.succeeded > 0, qPrintable(result.log.join('\n')));
}

ZD_REGISTER_TEST(TestSeveralDesksRandom)
#include "tst_several_desks_random.moc"
