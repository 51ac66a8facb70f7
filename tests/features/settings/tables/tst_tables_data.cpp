// The tables document: the reader's normalisation as a table, the location rules of the
// writers on the real backend, and the controller's binding and selection.

#include "core/app_context.h"
#include "features/settings/tables/tables_controller.h"
#include "features/settings/tables/tables_repository.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace settings::tables;
using namespace testsupport;

namespace {

// Exercises the tables document at three levels: TableDef and TablesDoc reading plain maps,
// TablesRepository writing to a test cloud, and TablesController on top of it. The repository
// tests call a writer and then read the stored document back through the helpers here, so they
// check what was saved rather than what the repository returned. The controller test checks state
// that lives in the controller, such as the selected location, and has to wait for loading and for
// changes to arrive. The tests that use a cloud create their own, so no document carries over
// between them.
const base::BusinessPath kDataBiz = base::BusinessPath::parse(kAlpha);
const QString kDataDoc = kAlpha + QStringLiteral("/tables/tables_list");

// A missing document reads as an empty map, so the helpers built on this cannot tell it from an
// empty one. Tests that care about the difference ask cloud.read directly.
QVariantMap fieldsOfData(TestCloud &cloud) {
    const auto doc = cloud.read(kDataDoc);
    return doc ? doc->fields : QVariantMap();
}

QStringList locationsOf(TestCloud &cloud) {
    return fieldsOfData(cloud).value(QStringLiteral("locationsOrder")).toStringList();
}

// A missing table and a table without a location both give an empty string, because a missing key
// at any level falls through to an empty value.
QString locationOf(TestCloud &cloud, const QString &id) {
    return fieldsOfData(cloud)
        .value(QStringLiteral("tablesById"))
        .toMap()
        .value(id)
        .toMap()
        .value(QStringLiteral("location"))
        .toString();
}

QVariantMap table(const QString &location) {
    return {{QStringLiteral("active"), true}, {QStringLiteral("location"), location}};
}

QString s(const char *text) { return QString::fromUtf8(text); }

// Turns the outcome into text so that a test can compare the message of a failure or just check
// that there was one. A task that finishes normally gives "ok", and its result is dropped.
template <class T>
QString failureOfData(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("ok");
}

}  // namespace

class TestTablesData : public QObject {
    Q_OBJECT
private slots:
    void readTable_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("expected");  // active|shape|min|max
        QTest::newRow("no active, no shape") << QVariantMap() << s("0|square|0|0");
        // The minimum of -2 is raised to 0, and the maximum of 1 stays because it is not below
        // that.
        QTest::newRow("min below zero") << QVariantMap{{s("minGuests"), qint64(-2)}, {s("maxGuests"), qint64(1)}}
                                        << s("0|square|0|1");
        // The minimum wins when the two disagree: a maximum of 4 under a minimum of 6 becomes 6.
        QTest::newRow("max below min") << QVariantMap{{s("minGuests"), qint64(6)}, {s("maxGuests"), qint64(4)}}
                                       << s("0|square|6|6");
        // 3.9 is cut to 3, not rounded to 4, the text "8" counts as a number, and the shape name
        // is matched without regard to case.
        QTest::newRow("texts and real numbers") << QVariantMap{{s("minGuests"), 3.9},
                                                               {s("maxGuests"), s("8")},
                                                               {s("shape"), s("CIRCLE")},
                                                               {s("active"), true}}
                                                << s("1|circle|3|8");
        // Text that does not parse counts as 0. The shape is not trimmed before it is matched, so
        // " circle" with its leading blank falls back to square.
        QTest::newRow("text that is no number")
            << QVariantMap{{s("maxGuests"), s("osam")}, {s("shape"), s(" circle")}} << s("0|square|0|0");
    }
    void readTable() {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, expected);
        const TableDef t = TableDef::fromMap(s("t"), stored);
        QCOMPARE(QStringLiteral("%1|%2|%3|%4")
                     .arg(t.active ? 1 : 0)
                     .arg(tableShapeName(t.shape))
                     .arg(t.minGuests)
                     .arg(t.maxGuests),
                 expected);
    }

    void readDocument() {
        // The order names t3, gone, t3 and t1: the id without a table and the repeat drop out, t2
        // is appended because the order lacks it, and t4 is skipped because its value is not a
        // map. With an empty locationsOrder the locations come from the tables, trimmed and
        // without repeats.
        const TablesDoc doc = TablesDoc::fromMap({{s("tablesById"), QVariantMap{{s("t1"), table(s("Sala"))},
                                                                                {s("t2"), table(s(" terasa "))},
                                                                                {s("t3"), table(s("Sala"))},
                                                                                {s("t4"), qint64(1)}}},
                                                  {s("order"), QVariantList{s("t3"), s("gone"), s("t3"), s("t1")}},
                                                  {s("locationsOrder"), QVariantList()}});
        QStringList ids;
        for (const TableDef &t : doc.tables) ids << t.id;
        QCOMPARE(ids, (QStringList{s("t3"), s("t1"), s("t2")}));
        QCOMPARE(doc.locations, (QStringList{s("Sala"), s("terasa")}));
        const TablesDoc stored =
            TablesDoc::fromMap({{s("locationsOrder"), QVariantList{s(" Terasa"), s("terasa"), s(""), s("Sala")}}});
        // Stored locations are trimmed and blanks dropped. " Terasa" and "terasa" count as one
        // name, and the first spelling stays.
        QCOMPARE(stored.locations, (QStringList{s("Terasa"), s("Sala")}));
        // A container of the wrong kind, a map for the order or a list for the tables, is refused
        // outright, whereas a single bad entry such as t4 above is skipped.
        QVERIFY_THROWS_EXCEPTION(base::AppError, TablesDoc::fromMap({{s("order"), QVariantMap()}}));
        QVERIFY_THROWS_EXCEPTION(base::AppError, TablesDoc::fromMap({{s("tablesById"), QVariantList()}}));
    }

    void locationWriters() {
        TestCloud cloud;
        TablesRepository repo(cloud.firestore());
        await(repo.ensureInitialized(kDataBiz));
        await(repo.addLocation(kDataBiz, s("Sala")));
        await(repo.addLocation(kDataBiz, s("Basta")));
        TableDef t1{s("t1"), true, TableShape::Square, s("  sala "), 2, 4, {}, s("1")};
        await(repo.upsertTable(kDataBiz, t1));
        // The table keeps its own lower-case spelling and loses just the blanks. The list already
        // has Sala, which matches without regard to case, so no third location appears below.
        QCOMPARE(locationOf(cloud, s("t1")), s("sala"));
        QCOMPARE(locationsOf(cloud), (QStringList{s("Sala"), s("Basta")}));

        // A case-only rename stores nothing.
        const auto before = cloud.read(kDataDoc)->updateTime;
        await(repo.renameLocation(kDataBiz, s("sala"), s("Sala")));
        // An unchanged update time shows that the stored document was left alone, which comparing
        // the names alone could not prove.
        QCOMPARE(cloud.read(kDataDoc)->updateTime, before);

        // Renaming into an existing name drops the old one and moves its tables.
        await(repo.renameLocation(kDataBiz, s("Sala"), s("basta")));
        QCOMPARE(locationsOf(cloud), QStringList{s("Basta")});
        // The list keeps its existing spelling Basta, while the moved table takes the new name as
        // the caller wrote it.
        QCOMPARE(locationOf(cloud, s("t1")), s("basta"));

        // Deleting with an empty target leaves the tables without one and adds no empty entry.
        await(repo.deleteLocation(kDataBiz, s("Basta"), QString()));
        QCOMPARE(locationsOf(cloud), QStringList());
        QCOMPARE(locationOf(cloud, s("t1")), QString());

        await(repo.addLocation(kDataBiz, s("a")));
        await(repo.addLocation(kDataBiz, s("B")));
        // " a " is trimmed, "b" is dropped as a repeat of B, and the empty name is left out, so
        // four entries become two.
        await(repo.setLocationsOrder(kDataBiz, {s("B"), s(" a "), s("b"), QString()}));
        QCOMPARE(locationsOf(cloud), (QStringList{s("B"), s("a")}));

        await(repo.setActive(kDataBiz, false, s("t1")));
        await(repo.setActive(kDataBiz, true, s("t_missing")));
        // Setting the state of an unknown id must not create an entry for it, so t1 is still the
        // one key.
        QCOMPARE(fieldsOfData(cloud).value(s("tablesById")).toMap().keys(), QStringList{s("t1")});
        await(repo.deleteTable(kDataBiz, s("t1")));
        QVERIFY(fieldsOfData(cloud).value(s("tablesById")).toMap().isEmpty());
        // Deleting a table has to take its id out of the order as well as out of the map.
        QVERIFY(fieldsOfData(cloud).value(s("order")).toList().isEmpty());
    }

    void firstCallsAndMissingDocument() {
        TestCloud cloud;
        TablesRepository repo(cloud.firestore());
        QVERIFY(failureOfData(repo.deleteTable(kDataBiz, s("t1"))) != s("ok"));
        // The refused delete must not leave a new document behind.
        QVERIFY(!cloud.read(kDataDoc));

        int reads = 0;
        // The hook runs after a read inside ensureInitialized. On the first one it stores a
        // document, as another desk might at that moment, so the call has to read again. The
        // seeded table must survive instead of being replaced by an empty document.
        repo.setAfterEnsureRead([&] {
            if (++reads == 1)
                cloud.seed(kDataDoc, {{s("tablesById"), QVariantMap{{s("t1"), table(s("Sala"))}}},
                                      {s("order"), QVariantList{s("t1")}}});
        });
        await(repo.ensureInitialized(kDataBiz));
        QVERIFY(reads >= 2);
        QVERIFY(fieldsOfData(cloud).value(s("tablesById")).toMap().contains(s("t1")));
        QCOMPARE(fieldsOfData(cloud).value(s("order")).toStringList(), QStringList{s("t1")});
    }

    void controllerSelectionAndBinding() {
        TestCloud cloud;
        TablesController controller(cloud.firestore());
        QCOMPARE(failureOfData(controller.addLocation(s("Sala"))),
                 s("Bad state: TablesController is not bound. Call bind() first."));
        QVERIFY(!cloud.read(kDataDoc));

        await(controller.bind(kDataBiz));
        QVERIFY(waitFor([&] { return !controller.loading(); }));
        // The spy starts after loading has finished, so it counts just what the second bind does:
        // binding the same restaurant again must signal nothing.
        QSignalSpy changed(&controller, &TablesController::changed);
        await(controller.bind(kDataBiz));
        QCOMPARE(changed.count(), 0);

        // A fixed time source makes the new table's id predictable: "t_" followed by these
        // microseconds.
        controller.setMicrosSource([] { return qint64(1700000000000000); });
        await(controller.addLocation(s("Sala")));
        await(controller.addTable({true, {}, s(" sala "), 4, 2, s("1"), TableShape::Circle}));
        await(controller.addLocation(s("Terasa")));
        QVERIFY(waitFor([&] { return controller.locations().size() == 2; }));
        QCOMPARE(controller.tables().first().id, s("t_1700000000000000"));

        controller.setSelectedLocation(s("   "));
        QVERIFY(!controller.selectedLocation());
        controller.setSelectedLocation(s(" Sala "));
        QCOMPARE(controller.filteredTables().size(), 1);
        // A rename that changes nothing but case leaves the selection in place, while the real
        // rename after it takes the selection along to Basta.
        await(controller.renameLocation(s("sala"), s("Sala")));
        QCOMPARE(controller.selectedLocation().value_or(QString()), s("Sala"));
        await(controller.renameLocation(s("Sala"), s("Basta")));
        QCOMPARE(controller.selectedLocation().value_or(QString()), s("Basta"));
        // "basta" finds Basta without regard to case, and deleting the selected location clears
        // the selection.
        await(controller.deleteLocation(s("basta"), QString()));
        QVERIFY(!controller.selectedLocation());
    }

    void bindWithoutAccess() {
        TestCloud cloud(TestCloud::Access::Rules);
        addOwner(cloud, kOwner, {accessEntry(kBeta, QStringLiteral("owner"))});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        TablesController controller(ctx.context().firestore());
        // bind returns normally even though the owner's access covers another business. The
        // refusal shows in error(), with loading ended, no subscription and no document created.
        await(controller.bind(kDataBiz));
        QVERIFY(!controller.loading());
        QVERIFY(controller.error().has_value());
        QVERIFY(!controller.isSubscribed());
        QVERIFY(!cloud.read(kDataDoc));
    }
};

ZD_REGISTER_TEST(TestTablesData)
#include "tst_tables_data.moc"
