// The server keeps each client's record and index figures with the reservations: every
// transition a reservation goes through, whoever wrote it, ends in the record a rebuild from the
// reservations gives; owner fields are never touched; a stop before the update heals at start.

#include "cloud/records/client_record_builder.h"
#include "cloud/records/client_records_keeper.h"
#include "platform/docs/model/value.h"
#include "shared/base/business_docs.h"
#include "shared/base/business_path.h"
#include "shared/clients_index/client_index_key.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>

using testsupport::TestCloud;

namespace {

const base::BusinessPath kBusiness = base::BusinessPath::parse(QStringLiteral("business_sarajevo/salon"));
// Serves as the client's id and as the e-mail address, so the record's path and the key in the
// index both derive from this one text.
const QString kClient = QStringLiteral("ana@test.ba");

QString reservationPath(const QString &id) { return base::BusinessDocs::reservation(kBusiness, id); }
QString recordPath(const QString &client = kClient) { return base::BusinessDocs::client(kBusiness, client); }

// A reservation of the client as the desks and functions write it (the fields the record reads).
QVariantMap reservation(const QString &status, int day, double price = 30, const QVariantMap &extra = {}) {
    const QDateTime start(QDate(2025, 3, day), QTime(9, 0));
    QVariantMap r{{"clientId", kClient},
                  {"clientName", "Ana Anić"},
                  {"clientEmail", kClient},
                  {"clientPhone", "061 111 222"},
                  {"status", status},
                  {"employeeId", "e1"},
                  {"employeeName", "Mira"},
                  {"dateYmd", start.date().toString(Qt::ISODate)},
                  {"startHm", "09:00"},
                  {"startAt", QVariant::fromValue(docs::Timestamp::fromDateTime(start))},
                  {"services", QVariantList{QVariantMap{{"id", "s1"}, {"name", "Šišanje"}, {"price", price}}}}};
    // Inserted last, so an extra field replaces a default of the same name.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) r.insert(it.key(), *it);
    return r;
}

// Tests use it to call flush(), which applies pending reservation changes at once and spares them
// a wait for the event loop. The result of part() is dereferenced directly, so the server must be
// running.
cloud::ClientRecordsKeeper &keeperOf(TestCloud &cloud) { return *cloud.server().part<cloud::ClientRecordsKeeper>(); }

// Deletes through an ordinary commit, so the server sees it as it would a delete from a desk.
void remove(TestCloud &cloud, const QString &path) {
    docs::Write w;
    w.kind = docs::Write::Kind::Delete;
    w.path = path;
    cloud.commit({w});
}

// Runs the server's own binary as a separate process and waits for it, for at most a minute. A
// crash is reported as -1, which cannot be mistaken for 0 or for the 2 that a refused argument
// gives.
QString run(const QStringList &args, int *code) {
    QProcess p;
    p.start(QStringLiteral(ZD_CLOUD_BINARY), args);
    p.waitForFinished(60000);
    *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both output streams are joined, so a test can search the answer and also print it whole when
    // a check fails.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

}  // namespace

// Writes reservations into a test cloud, lets the keeper bring the client's record and the index
// up to date, and compares the figures with hand-worked ones or with those of a rebuild. A seeded
// document replaces the one before it, so a reservation changes state by being seeded again at the
// same path. Most tests call flush() before reading; the restart test leaves it out on purpose, so
// that the catching up at start has something to do.
class TstClientRecords : public QObject {
    Q_OBJECT
private slots:
    // Each row: the states one reservation goes through ("delete" deletes it), then the record.
    void transitions_data() {
        QTest::addColumn<QList<QVariantMap>>("steps");
        QTest::addColumn<QVariantMap>("counts");  // only the non-zero ones
        QTest::addColumn<double>("services");
        QTest::addColumn<double>("sales");
        // How many history entries the reservation itself leaves: 1 while it exists in any state,
        // 0 after it is deleted.
        QTest::addColumn<int>("entries");
        const QVariantMap sale{
            {"sale", QVariantMap{{"i", QVariantMap{{"l1", QVariantMap{{"n", "Šampon"}, {"q", 1}, {"p", 12.5}}}}},
                                 {"tq", 1},
                                 {"tp", 12.5}}}};
        // Three writes of one reservation count once: total goes up by 1, not 3, and the price
        // enters the spending with the done state.
        QTest::newRow("created, confirmed, done")
            << QList<QVariantMap>{reservation("pending", 3), reservation("confirmed", 3), reservation("done", 3)}
            << QVariantMap{{"total", 1}, {"done", 1}} << 30.0 << 0.0 << 1;
        QTest::newRow("pending, then denied") << QList<QVariantMap>{reservation("pending", 3), reservation("denied", 3)}
                                              << QVariantMap{{"total", 1}, {"denied", 1}} << 0.0 << 0.0 << 1;
        // No field names who cancelled; the cancelReason alone puts it on the business's side.
        QTest::newRow("cancelled by the business")
            << QList<QVariantMap>{reservation("cancelled", 3, 30, {{"cancelReason", "duplicate"}})}
            << QVariantMap{{"total", 1}, {"cancel_owner", 1}} << 0.0 << 0.0 << 1;
        // The spelling with one "l" is understood too, and cancelledBy decides the side.
        QTest::newRow("cancelled by the client")
            << QList<QVariantMap>{reservation("canceled", 3, 30, {{"cancelledBy", "client"}})}
            << QVariantMap{{"total", 1}, {"cancel_client", 1}} << 0.0 << 0.0 << 1;
        QTest::newRow("cancelled, no side") << QList<QVariantMap>{reservation("cancelled", 3)}
                                            << QVariantMap{{"total", 1}, {"cancel_unknown", 1}} << 0.0 << 0.0 << 1;
        QTest::newRow("no show") << QList<QVariantMap>{reservation("no-show", 3)}
                                 << QVariantMap{{"total", 1}, {"no_show", 1}} << 0.0 << 0.0 << 1;
        // Leaving the done state takes back both the done count and the 30 spent, while the
        // reservation still counts in the total.
        QTest::newRow("a done one reopened") << QList<QVariantMap>{reservation("done", 3), reservation("confirmed", 3)}
                                             << QVariantMap{{"total", 1}} << 0.0 << 0.0 << 1;
        QTest::newRow("deleted") << QList<QVariantMap>{reservation("done", 3), QVariantMap{{"delete", true}}}
                                 << QVariantMap{} << 0.0 << 0.0 << 0;
        // The new price takes the place of the old one: 45, not 30 + 45 = 75.
        QTest::newRow("a service's price edited")
            << QList<QVariantMap>{reservation("done", 3), reservation("done", 3, 45)}
            << QVariantMap{{"total", 1}, {"done", 1}} << 45.0 << 0.0 << 1;
        // Sales are kept apart from services: 30 for the service and 12.5 for the product sold
        // with it.
        QTest::newRow("a sale") << QList<QVariantMap>{reservation("done", 3, 30, sale)}
                                << QVariantMap{{"total", 1}, {"done", 1}} << 30.0 << 12.5 << 1;
        // The second write has no sale field, which takes the 12.5 out of the record again.
        QTest::newRow("a sale rolled back")
            << QList<QVariantMap>{reservation("done", 3, 30, sale), reservation("done", 3)}
            << QVariantMap{{"total", 1}, {"done", 1}} << 30.0 << 0.0 << 1;
    }
    // Plays the steps of a row on r1 beside a second reservation that never changes, then checks
    // the record, the index and finally a rebuild.
    void transitions() {
        QFETCH(QList<QVariantMap>, steps);
        QFETCH(QVariantMap, counts);
        QFETCH(double, services);
        QFETCH(double, sales);
        QFETCH(int, entries);
        TestCloud cloud;
        // A second, untouched reservation of the client: each step changes only its own share.
        cloud.seed(reservationPath("other"), reservation("done", 1, 20));
        for (const QVariantMap &step : steps) {
            if (step.value("delete").toBool()) remove(cloud, reservationPath("r1"));
            else cloud.seed(reservationPath("r1"), step);
            // Flushed after each step, so the keeper works through each transition in turn and not
            // just the last state.
            keeperOf(cloud).flush();
        }
        const auto record = cloud.read(recordPath());
        QVERIFY(record);
        const QVariantMap stored = record->fields.value("counts").toMap();
        // The untouched reservation is done, so it contributes one to total and one to done before
        // the row's own counts are added. The first row therefore expects total 2 and done 2.
        QVariantMap expected{{"total", 1}, {"done", 1}};  // the other reservation
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            expected[it.key()] = expected.value(it.key()).toLongLong() + it->toLongLong();
        // Goes through all seven counters, including those a row does not mention. A missing one
        // reads as 0, so a record may leave out its zeros.
        for (const char *key :
             {"total", "done", "denied", "no_show", "cancel_client", "cancel_owner", "cancel_unknown"})
            QCOMPARE(stored.value(key).toLongLong(), expected.value(key).toLongLong());
        // The 20 is the price of the other reservation. For the row with a sale this gives 50 for
        // services, 12.5 for sales and 62.5 in all.
        QCOMPARE(record->fields.value("totalSpentServices").toDouble(), services + 20);
        QCOMPARE(record->fields.value("totalSpentSales").toDouble(), sales);
        QCOMPARE(record->fields.value("totalSpent").toDouble(), services + 20 + sales);
        const QVariantList history = record->fields.value("history").toList();
        QCOMPARE(history.size(), entries + 1);
        // The other reservation is on 1 March and r1 on 3 March, so the other stays last; after r1
        // is deleted it is the only entry.
        QCOMPARE(history.last().toMap().value("reservationId").toString(), QStringLiteral("other"));  // newest first
        // Employees and services are counted for each reservation in the history, whatever its
        // state: a denied or cancelled one counts here even though it adds nothing to the
        // spending.
        QCOMPARE(record->fields.value("employeesCount").toMap().value("e1").toLongLong(), entries + 1);
        QCOMPARE(record->fields.value("servicesCount").toMap().value("s1").toLongLong(), entries + 1);
        // The index lists the client with the figures.
        const auto index = cloud.read(base::BusinessDocs::clientsIndex(kBusiness));
        QVERIFY(index);
        // Clients are listed under a key derived from the e-mail address, so the lookup has to go
        // through the same function.
        const QVariantMap entry =
            index->fields.value("clients").toMap().value(clients_index::ClientIndexKey::fromEmail(kClient)).toMap();
        QCOMPARE(entry.value("stats").toMap().value("total").toLongLong(), expected.value("total").toLongLong());
        QCOMPARE(entry.value("name").toString(), QStringLiteral("Ana Anić"));
        // Derived, not counted: a rebuild finds nothing to change.
        const docs::Timestamp before = record->updateTime;
        cloud::ClientRecordsKeeper::rebuild(cloud.store());
        QCOMPARE(cloud.read(recordPath())->updateTime, before);
    }

    // Blocks and reservations without a client leave the book alone.
    void blocksAndGuestsChangeNothing() {
        TestCloud cloud;
        cloud.seed(reservationPath("b1"), reservation("blocked", 3));
        QVariantMap guest = reservation("done", 3);
        // The client's name and e-mail are still in the reservation, so it is the null id that
        // makes it a guest.
        guest.insert("clientId", QVariant::fromValue(nullptr));
        cloud.seed(reservationPath("g1"), guest);
        keeperOf(cloud).flush();
        // Not even an empty record or index may appear.
        QVERIFY(!cloud.read(recordPath()));
        QVERIFY(!cloud.read(base::BusinessDocs::clientsIndex(kBusiness)));
    }

    // What the owner wrote stays; the client's name, e-mail and phone only fill what is missing.
    void ownerFieldsAreLeftAlone() {
        TestCloud cloud;
        // The record exists before the client's first reservation and already has a phone and a
        // name that differ from those in the reservation. It has no e-mail, which is the one
        // contact field left to fill.
        cloud.seed(recordPath(),
                   {{"tag", "vip"}, {"phone", "033 000"}, {"name", "Ana (stalna)"}, {"loyaltyPercentage", 0.15}});
        cloud.seed(reservationPath("r1"), reservation("done", 3));
        keeperOf(cloud).flush();
        const QVariantMap r = cloud.read(recordPath())->fields;
        QCOMPARE(r.value("tag").toString(), QStringLiteral("vip"));
        QCOMPARE(r.value("phone").toString(), QStringLiteral("033 000"));
        QCOMPARE(r.value("name").toString(), QStringLiteral("Ana (stalna)"));
        QCOMPARE(r.value("loyaltyPercentage").toDouble(), 0.15);
        QCOMPARE(r.value("email").toString(), kClient);
        QCOMPARE(r.value("totalSpent").toDouble(), 30.0);
    }

    // The server stopped after a reservation's commit and before its client's update: the next
    // start brings the record up to date.
    void aStopBeforeTheUpdateHealsAtStart() {
        TestCloud cloud;
        cloud.seed(reservationPath("r1"), reservation("done", 3));
        keeperOf(cloud).flush();  // the cursor is there from now on
        // No flush follows this one, so the commit is stored while the record still shows just the
        // 30 of r1.
        cloud.seed(reservationPath("r2"), reservation("done", 4, 50));
        cloud.restart();  // before the next turn of the event loop: nothing was applied
        // Catching up happens after the start and not within it, so the test waits for the sum: 30
        // + 50 = 80.
        QVERIFY(testsupport::waitFor(
            [&] { return cloud.read(recordPath())->fields.value("totalSpent").toDouble() == 80.0; }));
        // Two entries show that r1 was not added a second time during the catch-up.
        QCOMPARE(cloud.read(recordPath())->fields.value("history").toList().size(), 2);
    }

    // Several reservations of one client written in one turn (two desks at once) end in the
    // record a rebuild gives.
    void writersAtOnceEndInTheRebuiltRecord() {
        TestCloud cloud;
        // Odd numbers are done and even ones cancelled, each at ten times its number, so r1, r3
        // and r5 make 10 + 30 + 50 = 90. All six are written before the single flush.
        for (int n = 1; n <= 6; ++n)
            cloud.seed(reservationPath(QStringLiteral("r%1").arg(n)),
                       reservation(n % 2 ? "done" : "cancelled", n, 10 * n));
        keeperOf(cloud).flush();
        const QVariantMap kept = cloud.read(recordPath())->fields;
        QCOMPARE(kept.value("totalSpent").toDouble(), 10.0 + 30 + 50);
        cloud.seed(recordPath(), {{"tag", "risk"}});  // figures lost: a whole-record write from elsewhere
        cloud::ClientRecordsKeeper::rebuild(cloud.store());
        const QVariantMap rebuilt = cloud.read(recordPath())->fields;
        // Compares the derived fields alone, because the seeded record has lost its name and
        // contact fields as well. The field's name is the failure message.
        for (const char *key : {"history", "counts", "totalSpent", "employeesCount", "servicesCount"})
            QVERIFY2(docs::identicalValues(rebuilt.value(key), kept.value(key)), key);
        // The rebuild adds the figures to the record as it stands and keeps the owner's tag.
        QCOMPARE(rebuilt.value("tag").toString(), QStringLiteral("risk"));
    }

    // The admin commands: records from before the server kept them, and a business's switches.
    void adminCommands() {
        TestCloud cloud;
        cloud.seed(kBusiness.path(), {{"n", "Salon"}});
        cloud.seed(reservationPath("r1"), reservation("done", 3));
        keeperOf(cloud).flush();
        // Replaces the record the keeper has just written with a wrong total of 9, so the rebuild
        // has something to correct.
        cloud.seed(recordPath(), {{"name", "Ana"}, {"counts", QVariantMap{{"total", 9}}}});  // hand-written
        const QString data = cloud.dataDir();
        // The commands open the same data directory from another process, so the server is stopped
        // first. The directory's path was taken while it was still running.
        cloud.stop();
        int code = -1;
        QString said = run({"rebuild-client-records", "--data", data, "--business", kBusiness.path()}, &code);
        QVERIFY2(code == 0, qPrintable(said));
        said = run({"features", kBusiness.path(), "--on", "mg,py", "--data", data}, &code);
        QVERIFY2(code == 0 && said.contains("mg on") && said.contains("py on"), qPrintable(said));
        said = run({"features", kBusiness.path(), "--off", "py", "--data", data}, &code);
        QVERIFY2(code == 0 && said.contains("py off"), qPrintable(said));
        // A name with a dot in it is refused with exit code 2.
        said = run({"features", kBusiness.path(), "--on", "m.g", "--data", data}, &code);
        QCOMPARE(code, 2);
        cloud.start();
        // The rebuild counted the one reservation that exists and replaced the hand-written 9.
        QCOMPARE(cloud.read(recordPath())->fields.value("counts").toMap().value("total").toLongLong(), 1);
        // mg was switched on first and stays on although later commands turned py off and refused
        // "m.g": a command changes just the switches it names.
        const QVariantMap ft = cloud.read(kBusiness.path())->fields.value("ft").toMap();
        QCOMPARE(ft.value("mg").toBool(), true);
        QCOMPARE(ft.value("py").toBool(), false);
    }
};

// Registers the class with the shared test main. The .moc include has to follow, since the class
// with Q_OBJECT is declared in this .cpp file.
ZD_REGISTER_TEST(TstClientRecords)
#include "tst_client_records.moc"
