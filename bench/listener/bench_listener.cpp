// The live reservation listener's work per snapshot: the first snapshot of a large business
// turned into documents and calendar blocks, and one changed document among them re-applied.
#include "../bench_table.h"
#include "features/calendar/common/reservation_snapshot_state.h"
#include "platform/docs/model/value.h"

#include <QtCore/QCoreApplication>

#include <ctime>

using namespace calendar;

namespace {

// CPU time of this thread in microseconds: the work itself, steady on a busy machine.
double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// A mix like a busy salon's: plain bookings with slot runs, segmented ones, two-employee ones,
// blocks and finished or cancelled reservations.
QVariantMap reservation(int i, const QDate &firstDay) {
    const QDateTime start(firstDay.addDays(i / 40), QTime(8 + (i % 10), (i % 4) * 15));
    const QDateTime end = start.addSecs(45 * 60);
    const QString employee = QStringLiteral("emp_%1").arg(i % 6);
    QVariantMap m{{"reservationId", QStringLiteral("r%1").arg(i)},
                  {"employeeId", employee},
                  {"employeeName", QStringLiteral("Radnik %1").arg(i % 6)},
                  {"employeeColor", qint64(0xFF336699)},
                  {"status", i % 17 == 0 ? "cancelled" : (i % 9 == 0 ? "done" : "confirmed")},
                  {"clientName", QStringLiteral("Klijent %1").arg(i)},
                  {"startAt", ts(start)},
                  {"endAt", ts(end)},
                  {"updatedAt", ts(start.addDays(-1))},
                  {"bookingSource", "owner_app"},
                  {"clientId", "c1"},
                  {"services", QVariantList{QVariantMap{{"name", "Šišanje"}, {"equipmentIds", QVariantList{"fen"}}},
                                            QVariantMap{{"name", "Feniranje"}}}},
                  {"chat_unread", QVariantMap{{"owner", qint64(i % 3)}}},
                  {"notes", "Napomena"}};
    QVariantList slotList;
    for (int s = 0; s < 3; ++s) {
        slotList.append(
            QVariantMap{{"startAt", ts(start.addSecs(s * 900))}, {"endAt", ts(start.addSecs((s + 1) * 900))}});
    }
    m.insert("slots", slotList);
    if (i % 5 == 0) {
        m.insert("segmentedservices", true);
        m.insert("segmentPlan", QVariantList{QVariantMap{{"kind", "active"},
                                                         {"employeeId", employee},
                                                         {"segmentName", "Boja"},
                                                         {"startAt", ts(start)},
                                                         {"endAt", ts(start.addSecs(900))}},
                                             QVariantMap{{"kind", "passive"},
                                                         {"startAt", ts(start.addSecs(900))},
                                                         {"endAt", ts(start.addSecs(1800))}},
                                             QVariantMap{{"kind", "active"},
                                                         {"employeeId", employee},
                                                         {"segmentName", "Pranje"},
                                                         {"startAt", ts(start.addSecs(1800))},
                                                         {"endAt", ts(end)}}});
    }
    if (i % 11 == 0) {
        m.insert("dualEmployee", true);
        m.insert("employeeIds", QVariantList{employee, "emp_9"});
        m.insert("employeeNames", QVariantList{"A", "B"});
    }
    if (i % 13 == 0) {
        m.insert("equipmentPlanVersion", qint64(2));
        m.insert("equipmentPlan",
                 QVariantList{
                     QVariantMap{{"equipmentId", "fen"}, {"startOffsetMin", qint64(0)}, {"endOffsetMin", qint64(30)}}});
    }
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int count = smoke ? 500 : 5000;
    const int firstRounds = smoke ? 2 : 20;
    const int changeRounds = smoke ? 5 : 300;
    const QDate firstDay = QDate::currentDate();

    QList<ReservationDocChange> first;
    first.reserve(count);
    for (int i = 0; i < count; ++i) {
        first.append({ReservationDocChange::Type::Added, QStringLiteral("doc%1").arg(i), reservation(i, firstDay)});
    }

    bench::Samples firstSnapshot;
    ReservationSnapshotState state;
    for (int r = 0; r < firstRounds + 2; ++r) {
        state.clear();
        const double t0 = threadCpuMicros();
        state.apply(first, firstDay);
        if (r >= 2) firstSnapshot.add(threadCpuMicros() - t0);
    }
    const qsizetype blocks = state.blocks().size();

    bench::Samples oneChange;
    for (int r = 0; r < changeRounds + 5; ++r) {
        QVariantMap changed = reservation(count / 2, firstDay);
        changed.insert("status", r % 2 ? "confirmed" : "pending");
        const QList<ReservationDocChange> change{
            {ReservationDocChange::Type::Modified, QStringLiteral("doc%1").arg(count / 2), changed}};
        // The calendar and the other screens keep the lists they last read.
        const QList<ReservationBlock> heldBlocks = state.blocks();
        const QList<GlobalReservationDoc> heldActive = state.activeDocs();
        const QList<GlobalReservationDoc> heldAll = state.allDocs();
        const QHash<QString, QVariantMap> heldData = state.activeDataById();
        const double t0 = threadCpuMicros();
        state.apply(change, firstDay);
        if (r >= 5) oneChange.add(threadCpuMicros() - t0);
    }

    bench::Table table({"operation (thread CPU time)", "documents", "blocks", "median", "p90", "goal"});
    table.add({"first snapshot", QString::number(count), QString::number(blocks), bench::ms(firstSnapshot.median()),
               bench::ms(firstSnapshot.percentile(0.9)), "< 50 ms"});
    table.add({"one changed document", QString::number(count), QString::number(state.blocks().size()),
               bench::ms(oneChange.median()), bench::ms(oneChange.percentile(0.9)), "< 2 ms"});
    table.print();
    return 0;
}
