// Live updates, both ends. The desk's live reservation listener's work per snapshot: the first
// snapshot of a large business turned into documents and calendar blocks, and one changed
// document among them re-applied. The backend's delivery of one commit to 50 listeners of one
// query, on one desk's connection and on 50 desks' own: from the moment the commit is durable to
// the last listener's snapshot, and the backend's own share (its thread's time from durable until
// every message is handed to its connection).
//
//   bench_listener [--smoke] [--only desk|backend]
#include "../bench_table.h"
#include "cloud/auth/auth_part.h"
#include "cloud/cli/grant_command.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/documents_service.h"
#include "features/calendar/common/reservation_snapshot_state.h"
#include "platform/docs/collection_reference.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtWebSockets/QWebSocket>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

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

QString goal(double medianUs, double goalMs) {
    return QStringLiteral("< %1 ms %2")
        .arg(goalMs)
        .arg(medianUs / 1000.0 < goalMs ? QStringLiteral("(met)") : QStringLiteral("(missed)"));
}

const QString kBusiness = QStringLiteral("business_sarajevo/salon");

// A backend on its own thread, as the desk and zentavo-cloud run it, with the access rules, the
// signed-in owner and staff of a business (each with an account and an owner record of their
// own), and a day of the business's reservations.
struct Backend {
    QTemporaryDir data;
    std::unique_ptr<cloud::CloudThread> thread;
    QString token;            // the owner's
    QStringList staffTokens;  // one person's each

    Backend(int reservations, int staff) {
        cloud::CloudOptions options;
        options.dataDir = data.path();
        options.weakPasswordHashing = true;
        thread = std::make_unique<cloud::CloudThread>(options);
        QString error;
        if (!thread->start(QHostAddress::LocalHost, 0, &error))
            qFatal("the backend did not start: %s", qPrintable(error));
        const QDate day(2026, 3, 2);
        thread->runOnThread([&](cloud::CloudServer &server) {
            const QString email = QStringLiteral("owner@example.com");
            auto &accounts = server.part<cloud::AuthPart>()->accounts();
            accounts.createAccount(email, QStringLiteral("bench-password-1"), true);
            QList<docs::Write> writes{docs::WriteBuilder::set(
                QStringLiteral("owners/") + email,
                cloud::grantedOwnerRecord(std::nullopt, email, kBusiness, QStringLiteral("owner"), std::nullopt))};
            for (int i = 0; i < reservations; ++i) {
                QVariantMap r = reservation(i, day);
                r.insert("clientId", QStringLiteral("c%1").arg(i % 40));  // a day of a salon: many clients
                writes << docs::WriteBuilder::set(kBusiness + QStringLiteral("/reservations_slots/r%1").arg(i), r);
            }
            for (int n = 0; n < staff; ++n) {
                const QString person = QStringLiteral("staff%1@example.com").arg(n);
                accounts.createAccount(person, QStringLiteral("bench-password-1"), true);
                writes << docs::WriteBuilder::set(QStringLiteral("owners/") + person,
                                                  cloud::grantedOwnerRecord(std::nullopt, person, kBusiness,
                                                                            QStringLiteral("employee"), std::nullopt));
            }
            server.part<cloud::DocumentsService>()->store().commit(cloud::Caller::system(), writes);
            token = accounts.signIn(email, QStringLiteral("bench-password-1")).idToken;
            for (int n = 0; n < staff; ++n)
                staffTokens << accounts
                                   .signIn(QStringLiteral("staff%1@example.com").arg(n),
                                           QStringLiteral("bench-password-1"))
                                   .idToken;
        });
    }
    std::unique_ptr<docs::Firestore> desk() const {
        auto client = std::make_unique<docs::Firestore>(thread->baseUrl());
        client->setIdToken(token);
        return client;
    }
};

// A desk's live-updates connection reduced to what the backend sees of it: one WebSocket that
// adds the query target and takes every message, looking only for the changed value. It stands
// for a desk on a computer of its own, whose decoding goes on beside the others'.
class Receiver {
public:
    Receiver(const Backend &backend, const QString &token, std::function<void(const QString &)> onMessage)
        : m_onMessage(std::move(onMessage)) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                         [this](const QString &text) { m_onMessage(text); });
        QUrl url = backend.thread->baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/v1/listen"));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        m_socket.open(request);
        while (m_socket.state() != QAbstractSocket::ConnectedState)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The business's reservations, as the calendar listens to them.
    void add(int targetId) {
        const QString root = QStringLiteral("projects/zentavo-local/databases/(default)/documents");
        const QJsonObject query{{"from", QJsonArray{QJsonObject{{"collectionId", "reservations_slots"}}}}};
        const QJsonObject target{
            {"targetId", targetId},
            {"query", QJsonObject{{"parent", root + QLatin1Char('/') + kBusiness}, {"structuredQuery", query}}}};
        m_socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(QJsonObject{{"addTarget", target}}).toJson(QJsonDocument::Compact)));
    }

private:
    QWebSocket m_socket;
    std::function<void(const QString &)> m_onMessage;
};

// The moments a commit becomes durable and the live-updates channel has handed every message
// of it to its connections, taken on the backend's thread by its first and its last observer.
class CommitClock {
public:
    CommitClock(Backend &backend, QString path) : m_backend(backend), m_path(std::move(path)) {
        m_clock.start();
        m_backend.thread->runOnThread([this](cloud::CloudServer &server) {
            auto &store = server.part<cloud::DocumentsService>()->store();
            m_first = store.addFirstObserver(&server, [this](const cloud::CommitEvent &event) {
                if (touches(event)) m_durableNs = m_clock.nsecsElapsed();
            });
            m_last = store.addObserver(&server, [this](const cloud::CommitEvent &event) {
                if (touches(event)) m_handedNs = m_clock.nsecsElapsed();
            });
        });
    }
    ~CommitClock() {
        m_backend.thread->runOnThread([this](cloud::CloudServer &server) {
            auto &store = server.part<cloud::DocumentsService>()->store();
            store.removeObserver(m_first);
            store.removeObserver(m_last);
        });
    }
    void reset() { m_durableNs = m_handedNs = -1; }
    qint64 now() const { return m_clock.nsecsElapsed(); }
    qint64 durable() const { return m_durableNs; }
    qint64 handed() const { return m_handedNs; }

private:
    bool touches(const cloud::CommitEvent &event) const {
        return std::any_of(event.changes.cbegin(), event.changes.cend(),
                           [this](const cloud::CommitEvent::Change &c) { return c.path == m_path; });
    }
    Backend &m_backend;
    QString m_path;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_durableNs{-1}, m_handedNs{-1};
    int m_first = 0, m_last = 0;
};

enum class Listeners { OneDesk, Desks, DeskClients };

// One commit heard by `count` listeners of one query: on one desk's connection, on as many
// desks' own connections, or through as many whole desk clients all in this process. Wall time
// from durable to the last listener, and the backend's share of it.
void deliveryRows(bench::Table &table, Backend &backend, int count, int rounds, Listeners how) {
    int initial = 0;
    int seen = 0;
    qint64 expected = -1;
    const QString path = kBusiness + QStringLiteral("/reservations_slots/r7");
    std::unique_ptr<docs::Firestore> writer = backend.desk();
    std::vector<std::unique_ptr<docs::Firestore>> desks;
    std::vector<docs::ListenerRegistration> registrations;
    std::vector<std::unique_ptr<Receiver>> receivers;
    auto heard = [&](const QString &text) {
        if (expected < 0) {
            if (text.contains(QLatin1String("\"snapshot\""))) ++initial;
        } else if (text.contains(QLatin1String("\"changes\"")) &&
                   text.contains(QStringLiteral("\"integerValue\":\"%1\"").arg(expected))) {
            ++seen;
        }
    };
    if (how == Listeners::DeskClients) {
        for (int l = 0; l < count; ++l) {
            desks.push_back(backend.desk());
            const docs::Query q = desks.back()->collection(kBusiness + QStringLiteral("/reservations_slots"));
            registrations.push_back(q.addSnapshotListener([&](const docs::QuerySnapshot &snap) {
                if (expected < 0) {
                    if (!snap.isEmpty()) ++initial;
                    return;
                }
                for (const auto &c : snap.docChanges())
                    if (c.doc.get("editCount").toLongLong() == expected) ++seen;
            }));
        }
    } else if (how == Listeners::Desks) {
        // Each desk a person of the staff of its own.
        for (int l = 0; l < count; ++l) {
            receivers.push_back(std::make_unique<Receiver>(backend, backend.staffTokens.at(l), heard));
            receivers.back()->add(1);
        }
    } else {
        // One connection with every target: each message is one target's.
        receivers.push_back(std::make_unique<Receiver>(backend, backend.token, heard));
        for (int l = 0; l < count; ++l) receivers.back()->add(1 + l);
    }
    while (initial < count) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    CommitClock clock(backend, path);
    bench::Samples delivered, handed;
    for (int r = 0; r < rounds + 5; ++r) {
        seen = 0;
        expected = 1000 + r;
        clock.reset();
        QCoro::Task<> commit = writer->doc(path).update(QVariantMap{{"editCount", expected}});
        while (seen < count) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 end = clock.now();
        if (r >= 5) {
            delivered.add((end - clock.durable()) / 1000.0);
            handed.add((clock.handed() - clock.durable()) / 1000.0);
        }
        testsupport::await(std::move(commit));
    }
    const QString who = how == Listeners::OneDesk ? QStringLiteral("%1 listeners on one desk's connection").arg(count)
                        : how == Listeners::Desks ? QStringLiteral("%1 desks of as many people").arg(count)
                                                  : QStringLiteral("%1 whole desk clients in this process").arg(count);
    table.add({QStringLiteral("a commit heard by %1 (wall, from durable)").arg(who), QString::number(rounds),
               bench::ms(delivered.median()), bench::ms(delivered.percentile(0.9)),
               how == Listeners::DeskClients ? QStringLiteral("- (their decoding, one after another)")
                                             : goal(delivered.median(), 2)});
    table.add({QStringLiteral("  the backend's share: every message handed to its connection"), QString::number(rounds),
               bench::ms(handed.median()), bench::ms(handed.percentile(0.9)), "-"});
}

int backendRows(bool smoke) {
    bench::Table table({"operation", "rounds", "median", "p90", "goal"});
    const int listeners = smoke ? 5 : 50;
    Backend backend(smoke ? 20 : 143, listeners);
    const int rounds = smoke ? 5 : 200;
    deliveryRows(table, backend, listeners, rounds, Listeners::OneDesk);
    deliveryRows(table, backend, listeners, rounds, Listeners::Desks);
    deliveryRows(table, backend, listeners, smoke ? 5 : 50, Listeners::DeskClients);
    table.print();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const qsizetype onlyAt = app.arguments().indexOf(QStringLiteral("--only"));
    const QString only = onlyAt >= 0 ? app.arguments().value(onlyAt + 1) : QString();
    if (only == QLatin1String("backend")) return backendRows(smoke);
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
    if (only == QLatin1String("desk")) return 0;

    QTextStream(stdout) << "\n";
    return backendRows(smoke);
}
