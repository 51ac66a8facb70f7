// The warehouse repository against the real backend: what each sale, rollback and item change
// writes, that each is all-or-nothing with its stock, and what happens when two desks race.
#include "core/auth/store_context.h"
#include "features/magacin/magacin_repository.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include "core/app_context.h"

#include <QtTest/QTest>

using namespace testsupport;
using namespace magacin;

namespace {

// Both stock fields the tests look at live in this one document: "i" maps an item key to its item,
// and "ni" is the highest item number handed out so far.
const QString kItems = kAlpha + "/warehouse_items/main";
const QString kReservation = kAlpha + "/reservations_slots/r1";
// This moment decides the two paths below: its date names the day document 2024-03-05 and its
// month names the report 2024-03. Changing it means changing kDay, kMonth and the literal "d.05"
// path together.
const QDateTime kSoldAt(QDate(2024, 3, 5), QTime(10, 15));
const QString kDay = kAlpha + "/sales_history/2024-03-05";
const QString kMonth = kAlpha + "/sales_reports_monthly/2024-03";

// Gives a QVariant that holds exactly a qint64. A bare literal such as 5 would make a QVariant of
// int, so seeds and expected values both go through here to keep one type.
QVariant i64Of(qint64 v) { return QVariant::fromValue<qint64>(v); }

// Only the business path is filled in; the other members keep their defaults, so the repository
// calls in these tests have to manage with the path alone.
core::StoreContext storeOf(const QString &path) {
    core::StoreContext s;
    s.businessPath = path;
    return s;
}

// Turns the outcome of a task into text that can be compared: an empty string means it finished,
// anything else is the message of the exception it threw. The task is taken by value because a
// QCoro task can only be moved, which is why callers with a named task pass it through std::move.
template <class T>
QString failureOf(QCoro::Task<T> task) {
    try {
        testsupport::await(std::move(task));
    } catch (const std::exception &e) {
        return base::AppError::messageOf(e);
    }
    return {};
}

// The stored form of one item: "n" is the name, "q" the pieces in stock and "p" the unit price.
// The number in "id" repeats the key under which the item is placed in "i".
QVariantMap itemMap(qint64 id, const QString &name, qint64 q, double p) {
    return {{"id", i64Of(id)}, {"n", name}, {"q", i64Of(q)}, {"p", p}};
}

// A line is item key, quantity and an optional unit price. With {} as the third value the sale
// uses the item's stored price.
MagacinSellRequest request(QList<MagacinSaleLine> lines, QDateTime soldAt = kSoldAt) {
    MagacinSellRequest r;
    r.soldAt = soldAt;
    r.lines = std::move(lines);
    return r;
}

// The id "r1" has to match the last segment of kReservation, because the repository is given the
// document path separately from the request.
MagacinSellRequest reservationRequest(QList<MagacinSaleLine> lines, QDateTime soldAt = kSoldAt) {
    MagacinSellRequest r = request(std::move(lines), soldAt);
    r.reservationId = QStringLiteral("r1");
    r.employeeId = QStringLiteral("e1");
    return r;
}

// Reads a nested field by a dotted path, and gives an invalid QVariant when the document is
// absent. The text is cut at each dot, so a key that itself contains a dot cannot be reached this
// way; such a test has to take the whole map and look the key up in it.
QVariant at(const std::optional<docs::Document> &doc, const QString &dotted) {
    return doc ? docs::valueAt(doc->fields, docs::FieldPath(dotted.split('.'))) : QVariant();
}

}  // namespace

// Each test gets its own TestCloud with two items in stock. The tests act through the repository
// and then read the documents back through the cloud, so they check what was stored and not what
// the repository returned alone.
class TestMagacinRepository : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    const core::StoreContext m_store = storeOf(kAlpha);

    // Builds a new repository around the same client on each call, so a test that calls it twice
    // cannot lean on anything the first object remembered.
    MagacinRepository repo() { return MagacinRepository(m_cloud->firestore()); }
    QVariant field(const QString &path, const QString &dotted) { return at(m_cloud->read(path), dotted); }
    // Used to show that a document was left alone. An absent document gives a default timestamp,
    // so a document that appears between two calls shows up as a difference too.
    docs::Timestamp updated(const QString &path) {
        const auto d = m_cloud->read(path);
        return d ? d->updateTime : docs::Timestamp();
    }
    // The default stock of 5 Gel at 3.2 and 4 Vosak at 5.0 is what the expected totals in the
    // tests are worked out from. Here "ni" is 2, so the next new item would become number 3.
    void seedItems(qint64 gel = 5, qint64 vosak = 4) {
        m_cloud->seed(kItems,
                      {{"ni", i64Of(2)},
                       {"i", QVariantMap{{"1", itemMap(1, "Gel", gel, 3.2)}, {"2", itemMap(2, "Vosak", vosak, 5.0)}}}});
    }
    // Seeding replaces the whole document, so calling this again also drops a "sale" summary that
    // an earlier sale left on the reservation.
    void seedReservation(const QString &status = "confirmed") {
        m_cloud->seed(kReservation, {{"status", status}, {"clientName", "Ana"}});
    }

private slots:
    // QtTest calls this before each test function and before each data row, so rows do not see
    // each other's sales.
    void init() {
        m_cloud = std::make_unique<TestCloud>();
        seedItems();
    }
    // The clock override is shared by the whole process, and a failed QCOMPARE leaves the test at
    // once. Undoing the override here, and not at the end of a test, keeps a faked date from
    // reaching the next test.
    void cleanup() {
        platform::Clock::setNowForTesting({});
        m_cloud.reset();
    }

    void emptyRequestFailsBeforeAnyRead() {
        // With the backend stopped, a request that got as far as reading would fail with some
        // other message. Getting exactly these texts shows that the checks come first.
        m_cloud->stop();
        // A line with quantity 0 counts as no line at all, so this request is treated like the
        // empty list in the next check.
        QCOMPARE(failureOf(repo().sellItems(m_store, request({{"1", 0, {}}}))),
                 QStringLiteral("Prodaja ne sadrzi nijedan artikal."));
        QCOMPARE(failureOf(repo().sellItemsForReservation(m_store, reservationRequest({}), kReservation)),
                 QStringLiteral("Prodaja ne sadrzi nijedan artikal."));
        // A path of another business is refused before any read too.
        QCOMPARE(failureOf(repo().sellItemsForReservation(m_store, reservationRequest({{"1", 1, {}}}),
                                                          kBeta + "/reservations_slots/r1")),
                 QStringLiteral("Rezervacija ne pripada odabranoj lokaciji."));
        m_cloud->start();
    }

    void foreignReservationPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("other business") << kBeta + "/reservations_slots/r1";
        // This row and the three after it stay inside the right business but are still not a
        // reservation: another collection, two segments too many, ".." in place of an id, and an
        // empty id.
        QTest::newRow("other collection") << kAlpha + "/reservations/r1";
        QTest::newRow("deeper") << kAlpha + "/reservations_slots/r1/x/y";
        QTest::newRow("dot dot") << kAlpha + "/reservations_slots/..";
        QTest::newRow("no id") << kAlpha + "/reservations_slots/";
        QTest::newRow("prefix only") << QString("business_banja_luka/alphabet/reservations_slots/r1");
    }
    // The sale and the rollback must refuse the same paths, so each row is tried on both. The
    // stock document's update time is compared at the end because a sale that got through would
    // have lowered the stock.
    void foreignReservationPaths() {
        QFETCH(QString, path);
        const auto before = updated(kItems);
        QCOMPARE(failureOf(repo().sellItemsForReservation(m_store, reservationRequest({{"1", 1, {}}}), path)),
                 QStringLiteral("Rezervacija ne pripada odabranoj lokaciji."));
        QCOMPARE(failureOf(repo().deleteReservationSale(m_store, path)),
                 QStringLiteral("Rezervacija ne pripada odabranoj lokaciji."));
        QCOMPARE(updated(kItems), before);
    }

    // Two Gel at 3.2 and one Vosak at 5.0 make 3 pieces and 6.4 + 5.0 = 11.4. One sale has to
    // reach the stock, the month report and the day's history, and the checks go through them in
    // that order.
    void manualSaleWritesItsThreeDocuments() {
        const MagacinSaleResult r =
            testsupport::await(repo().sellItems(m_store, request({{"1", 2, {}}, {"2", 1, {}}})));
        QCOMPARE(r, (MagacinSaleResult{3, 11.4}));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(3));
        QCOMPARE(field(kItems, "i.1.n").toString(), QStringLiteral("Gel"));  // untouched leaves stay
        QCOMPARE(field(kItems, "i.2.q"), i64Of(3));
        // In the month report "tq" is pieces and "tp" money, while "tmc" and "trc" count sales:
        // the first those made at the counter, the second those booked on a reservation. Three
        // pieces sold in one go therefore give "tq" 3 but "tmc" 1.
        QCOMPARE(field(kMonth, "tq"), i64Of(3));
        QCOMPARE(field(kMonth, "tp").toDouble(), 11.4);
        QCOMPARE(field(kMonth, "tmc"), i64Of(1));
        QCOMPARE(field(kMonth, "trc"), i64Of(0));
        // The same counts are kept per day and per item below "d". The day key has two digits, so
        // the fifth is "05" and not "5".
        QCOMPARE(field(kMonth, "d.05.i.2.mc"), i64Of(1));
        const auto day = m_cloud->read(kDay);
        QVERIFY(day);
        const QVariantMap sales = at(day, "sales").toMap();
        QCOMPARE(sales.size(), 1);
        // The id is generated during the sale, so the test finds it as the only key of the map and
        // then uses it to build the path to the entry.
        const QString saleId = sales.firstKey();
        QCOMPARE(saleId.size(), 20);
        QCOMPARE(at(day, "sales." + saleId + ".totalPriceBam").toDouble(), 11.4);
        QVERIFY(docs::isTimestamp(at(day, "createdAt")));
        // Kept as a value before the second sale, since that sale writes to the same day document
        // and could overwrite the field.
        const QVariant created = at(day, "createdAt");

        // The second sale of the day keeps the day's "createdAt" and gets an id of its own.
        testsupport::await(repo().sellItems(m_store, request({{"1", 1, {}}})));
        QCOMPARE(field(kDay, "createdAt"), created);
        QCOMPARE(field(kDay, "sales").toMap().size(), 2);
        QCOMPARE(field(kMonth, "tmc"), i64Of(2));
    }

    void stockBoundsAndNothingWrittenOnFailure() {
        // Selling all 5 pieces is allowed: the lower bound of the stock is 0, and only a sale that
        // would go below it is refused.
        testsupport::await(repo().sellItems(m_store, request({{"1", 5, {}}})));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(0));
        // Taken after the successful sale, when all three documents exist, so the comparisons
        // further down concern the two failed sales alone.
        const auto items = updated(kItems), month = updated(kMonth), day = updated(kDay);
        // The line that can be sold comes first and the one without stock second. Had the lines
        // been written one after another, Vosak would already be at 3 when Gel fails; the last
        // check of this test expects it still at 4.
        QCOMPARE(failureOf(repo().sellItems(m_store, request({{"2", 1, {}}, {"1", 1, {}}}))),
                 QStringLiteral("Nema dovoljno stanja za Gel."));
        QCOMPARE(failureOf(repo().sellItems(m_store, request({{"7", 1, {}}}))),
                 QStringLiteral("Artikal 7 nije pronadjen."));
        QCOMPARE(updated(kItems), items);
        QCOMPARE(updated(kMonth), month);
        QCOMPARE(updated(kDay), day);
        QCOMPARE(field(kItems, "i.2.q"), i64Of(4));
    }

    void unreachableBackendBooksNothing() {
        // The desk follows the items (so it holds them), then loses the backend.
        QList<WarehouseItem> seen;
        docs::ListenerRegistration reg =
            repo().watchWarehouseItems(m_store, [&](const QList<WarehouseItem> &l) { seen = l; });
        // Waiting for both items makes sure this client has received the stock before the
        // connection goes. The sale must then fail even though the client has seen numbers that
        // would permit it.
        QVERIFY(waitFor([&] { return seen.size() == 2; }));
        m_cloud->stop();
        // Only the presence of a failure is required here, since the wording for a lost connection
        // is not something this test fixes.
        QVERIFY(!failureOf(repo().sellItems(m_store, request({{"1", 1, {}}}))).isEmpty());
        m_cloud->start();
        // Read after the restart, so a sale that had been kept back and sent on reconnecting would
        // show up as 4 pieces or as a day document.
        QCOMPARE(field(kItems, "i.1.q"), i64Of(5));
        QVERIFY(!m_cloud->read(kDay));
    }

    void twoDesksRaceForTheLastPiece() {
        // One piece is left and two clients want it, so at most one of the sales can be right.
        seedItems(1);
        auto other = m_cloud->newClient();
        const MagacinRepository a(m_cloud->firestore()), b(*other);
        // A QCoro task starts running when it is called, not when it is awaited. Both sales are
        // therefore under way before the first await below, which is what makes this a race.
        auto first = a.sellItems(m_store, request({{"1", 1, {}}}));
        auto second = b.sellItems(m_store, request({{"1", 1, {}}}));
        const QString f1 = failureOf(std::move(first));
        const QString f2 = failureOf(std::move(second));
        // Which desk wins is left open. Exactly one must be told that the stock is short, and the
        // check after this one makes sure that the other really succeeded and did not fail for a
        // different reason.
        QCOMPARE(QStringList({f1, f2}).filter("Nema dovoljno stanja za Gel.").size(), 1);
        QVERIFY(f1.isEmpty() || f2.isEmpty());
        QCOMPARE(field(kItems, "i.1.q"), i64Of(0));
        // The reports must agree with the stock: the losing sale may add neither a piece to the
        // month nor an entry to the day.
        QCOMPARE(field(kMonth, "tq"), i64Of(1));
        QCOMPARE(field(kDay, "sales").toMap().size(), 1);
    }

    void twoCreatesAtOnce() {
        // An empty document replaces the seeded one, so numbering starts again and the two new
        // items must share out 1 and 2. If both clients read the same "ni" and kept it, one item
        // would overwrite the other.
        m_cloud->seed(kItems, {});
        auto other = m_cloud->newClient();
        const MagacinRepository a(m_cloud->firestore()), b(*other);
        auto first = a.createWarehouseItem(m_store, " Gel ", 3, 2.5);
        auto second = b.createWarehouseItem(m_store, "Vosak", 0, 4.0);
        const WarehouseItem x = testsupport::await(std::move(first));
        const WarehouseItem y = testsupport::await(std::move(second));
        // Compared as a set because either client may get the lower number. The checks below use
        // the key each call returned, so they hold in both orders.
        QCOMPARE(QSet<qint64>({x.id, y.id}), QSet<qint64>({1, 2}));
        QCOMPARE(field(kItems, "ni"), i64Of(2));
        // The name was passed as " Gel " and must be stored without the spaces around it.
        QCOMPARE(field(kItems, "i." + x.key + ".n").toString(), QStringLiteral("Gel"));
        QCOMPARE(field(kItems, "i." + y.key + ".n").toString(), QStringLiteral("Vosak"));
        QCOMPARE(field(kItems, "i." + x.key + ".id"), i64Of(x.id));
    }

    // No stock document is seeded for this business, so creating the item has to create the
    // document as well. Quantity 0 and price 0 are both accepted.
    void firstItemOfABusiness() {
        const auto items = storeOf(kBeta);
        const WarehouseItem it = testsupport::await(repo().createWarehouseItem(items, "Prvi", 0, 0));
        QCOMPARE(it.id, qint64(1));
        QCOMPARE(it.key, QStringLiteral("1"));
        QCOMPARE(at(m_cloud->read(kBeta + "/warehouse_items/main"), "ni"), i64Of(1));
    }

    void twoRollbacksAtOnce() {
        // Two pieces go out, leaving 3. One rollback brings the stock back to 5; if both were
        // booked it would end at 7 and the month's quantity would fall below zero.
        testsupport::await(repo().sellItems(m_store, request({{"1", 2, {}}})));
        const QString saleId = field(kDay, "sales").toMap().firstKey();
        auto other = m_cloud->newClient();
        const MagacinRepository a(m_cloud->firestore()), b(*other);
        auto first = a.deleteManualSale(m_store, "2024-03-05", saleId);
        auto second = b.deleteManualSale(m_store, "2024-03-05", saleId);
        // Both rollbacks are already running at this point. The loser has to find the entry
        // inactive and say so, whichever of the two it is.
        const QStringList failures{failureOf(std::move(first)), failureOf(std::move(second))};
        QCOMPARE(failures.filter("Prodaja je već obrisana ili nije ručna prodaja.").size(), 1);
        QCOMPARE(field(kItems, "i.1.q"), i64Of(5));
        QCOMPARE(field(kMonth, "tq"), i64Of(0));
        QCOMPARE(field(kMonth, "tmc"), i64Of(0));
        // A rollback keeps the entry in the day's history and marks it inactive with a time. That
        // is how a second attempt can be told apart from an id that was never there, which gets
        // its own message below.
        QCOMPARE(field(kDay, "sales." + saleId + ".active"), QVariant(false));
        QVERIFY(docs::isTimestamp(field(kDay, "sales." + saleId + ".deletedAt")));
        QCOMPARE(failureOf(repo().deleteManualSale(m_store, "2024-03-05", "nope")),
                 QStringLiteral("Prodaja nije pronađena."));
    }

    void reservationSale() {
        // The spaces and the capital letter are deliberate: the status must be recognised as
        // "confirmed" in spite of them.
        seedReservation(" Confirmed ");
        const MagacinSaleResult r1 = testsupport::await(
            repo().sellItemsForReservation(m_store, reservationRequest({{"1", 2, {}}}), kReservation));
        // Two Gel at 3.2 are 6.4.
        QCOMPARE(r1, (MagacinSaleResult{2, 6.4}));
        // Ten minutes later, so still the same day. One Gel at the price 4.0 given for this sale
        // and one Vosak at its stored 5.0 make 9.0.
        const MagacinSaleResult r2 = testsupport::await(repo().sellItemsForReservation(
            m_store, reservationRequest({{"1", 1, 4.0}, {"2", 1, {}}}, kSoldAt.addSecs(600)), kReservation));
        QCOMPARE(r2, (MagacinSaleResult{2, 9.0}));  // this operation alone
        // All sales on one reservation share a single entry in the day, keyed by the reservation's
        // id. The second sale is added to it: 2 + 2 = 4 pieces in 2 operations.
        const QString e = "sales.reservation_r1.";
        QCOMPARE(field(kDay, e + "operationCount"), i64Of(2));
        QCOMPARE(field(kDay, e + "totalQuantity"), i64Of(4));
        QCOMPARE(field(kDay, e + "items.1.q"), i64Of(3));
        // Per item, "ops" counts the operations that included it: Gel was in both, Vosak only in
        // the second.
        QCOMPARE(field(kDay, e + "items.1.ops"), i64Of(2));
        QCOMPARE(field(kDay, e + "items.2.ops"), i64Of(1));
        QCOMPARE(field(kDay, e + "employeeId").toString(), QStringLiteral("e1"));
        QCOMPARE(field(kDay, e + "reservationDocPath").toString(), kReservation);
        QCOMPARE(field(kReservation, "sale.tq"), i64Of(4));
        // The reservation carries the sum over both operations, 6.4 + 9.0 = 15.4. For Gel alone
        // that is 6.4 + 4.0 = 10.4, so the special price of the second sale is kept in the total.
        QCOMPARE(field(kReservation, "sale.tp").toDouble(), 15.4);
        QCOMPARE(field(kReservation, "sale.i.1.p").toDouble(), 10.4);
        QCOMPARE(field(kReservation, "sale.saleId").toString(), QStringLiteral("reservation_r1"));
        QCOMPARE(field(kReservation, "sale.saleHistoryDayId").toString(), QStringLiteral("2024-03-05"));
        // Adding the summary must leave the reservation's other fields as they were.
        QCOMPARE(field(kReservation, "clientName").toString(), QStringLiteral("Ana"));
        // This counts operations and not reservations: two sales on the same one give 2.
        QCOMPARE(field(kMonth, "trc"), i64Of(2));
        QCOMPARE(field(kMonth, "tmc"), i64Of(0));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(2));

        // The status is checked before the stock; a missing reservation is named.
        seedReservation("done");
        // Asks for 99 pieces with only 2 left, so both checks would fail, and the message shows
        // which of them ran first.
        QCOMPARE(failureOf(repo().sellItemsForReservation(m_store, reservationRequest({{"1", 99, {}}}), kReservation)),
                 QStringLiteral("Prodaja je dozvoljena samo za aktivnu rezervaciju."));
        QCOMPARE(failureOf(repo().sellItemsForReservation(m_store, reservationRequest({{"1", 1, {}}}),
                                                          kAlpha + "/reservations_slots/nema")),
                 QStringLiteral("Rezervacija ne postoji."));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(2));
    }

    void reservationIdWithADotStaysOneKey() {
        // A dot is legal in a document id but separates the steps of a field path. Joined into a
        // path unquoted, this id would end up as "reservation_r" with a nested "1".
        const QString path = kAlpha + "/reservations_slots/r.1";
        m_cloud->seed(path, {{"status", "pending"}});
        MagacinSellRequest r = request({{"1", 1, {}}});
        r.reservationId = QStringLiteral("r.1");
        testsupport::await(repo().sellItemsForReservation(m_store, r, path));
        const QVariantMap sales = field(kDay, "sales").toMap();
        // The whole map is read and its keys compared, because the dotted helper would itself
        // split this key.
        QCOMPARE(sales.keys(), QStringList{"reservation_r.1"});
        QCOMPARE(sales.value("reservation_r.1").toMap().value("totalQuantity"), i64Of(1));
        // The rollback has to find the entry under the very same key, so it is run too: the stock
        // returns from 4 to 5.
        testsupport::await(repo().deleteReservationSale(m_store, path));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(5));
        QCOMPARE(field(kDay, "sales").toMap().value("reservation_r.1").toMap().value("active"), QVariant(false));
    }

    void resaleAfterRollbackStartsAfresh() {
        seedReservation();
        // Sell, undo, then sell something else on the same reservation. The undone entry stays in
        // the day under the key the new sale needs, so the new sale must replace it and not add to
        // it.
        testsupport::await(repo().sellItemsForReservation(m_store, reservationRequest({{"1", 2, {}}}), kReservation));
        testsupport::await(repo().deleteReservationSale(m_store, kReservation));
        QVERIFY(!m_cloud->read(kReservation)->fields.contains("sale"));
        QCOMPARE(failureOf(repo().deleteReservationSale(m_store, kReservation)),
                 QStringLiteral("Prodaja na rezervaciji nije pronađena."));  // the summary went with the sale
        testsupport::await(repo().sellItemsForReservation(m_store, reservationRequest({{"2", 1, {}}}), kReservation));
        const QVariantMap entry = field(kDay, "sales.reservation_r1").toMap();
        QCOMPARE(entry.value("active"), QVariant(true));
        // Adding to the undone entry would give 2 operations, 3 pieces, item "1" next to item "2"
        // and a leftover "deletedAt". These checks rule out each of those.
        QCOMPARE(entry.value("operationCount"), i64Of(1));
        QCOMPARE(entry.value("totalQuantity"), i64Of(1));
        QCOMPARE(entry.value("items").toMap().keys(), QStringList{"2"});
        QVERIFY(!entry.contains("deletedAt"));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(5));
        // The month went up by 2, down by 2 and up by 1. The operation count did the same in steps
        // of one.
        QCOMPARE(field(kMonth, "tq"), i64Of(1));
        QCOMPARE(field(kMonth, "trc"), i64Of(1));
    }

    void twoDayRollbackGivesBackBothDays() {
        seedReservation();
        // The last day of February in a leap year, so the two sales fall into different day
        // documents and different month reports. The rollback has to work through both sets.
        const QDateTime dayBefore(QDate(2024, 2, 29), QTime(18, 0));
        testsupport::await(
            repo().sellItemsForReservation(m_store, reservationRequest({{"1", 2, {}}}, dayBefore), kReservation));
        testsupport::await(repo().sellItemsForReservation(m_store, reservationRequest({{"2", 1, {}}}), kReservation));
        // The summary on the reservation lists the days it touched. The rollback gets only the
        // reservation's path, so this list is what leads it back to both histories.
        QCOMPARE(field(kReservation, "sale.saleHistoryDayIds").toList(), (QVariantList{"2024-02-29", "2024-03-05"}));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(3));
        testsupport::await(repo().deleteReservationSale(m_store, kReservation));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(5));
        QCOMPARE(field(kItems, "i.2.q"), i64Of(4));
        QCOMPARE(field(kAlpha + "/sales_reports_monthly/2024-02", "tq"), i64Of(0));
        // The per-day counters must be taken back on the day of the sale itself, so the 29th of
        // February is checked and not only the month's total.
        QCOMPARE(field(kAlpha + "/sales_reports_monthly/2024-02", "d.29.trc"), i64Of(0));
        QCOMPARE(field(kMonth, "tq"), i64Of(0));
        QCOMPARE(field(kAlpha + "/sales_history/2024-02-29", "sales.reservation_r1.active"), QVariant(false));
        QCOMPARE(field(kDay, "sales.reservation_r1.active"), QVariant(false));
        QVERIFY(docs::isTimestamp(field(kReservation, "updatedAt")));
        QVERIFY(!m_cloud->read(kReservation)->fields.contains("sale"));
    }

    void olderSummaryAndDayFallbacks() {
        // A summary written before the list of days: its one day, then the day of "u", then today.
        seedReservation();
        testsupport::await(repo().sellItemsForReservation(m_store, reservationRequest({{"1", 1, {}}}), kReservation));
        // The real sale stays in the day's history while the reservation is given a summary with
        // nothing but the time "u". The rollback must work out 2024-03-05 from that time to find
        // the entry and return the piece.
        m_cloud->seed(kReservation,
                      {{"status", "confirmed"},
                       {"sale", QVariantMap{{"u", QVariant::fromValue(docs::Timestamp::fromDateTime(kSoldAt))}}}});
        testsupport::await(repo().deleteReservationSale(m_store, kReservation));
        QCOMPARE(field(kDay, "sales.reservation_r1.active"), QVariant(false));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(5));

        // Now neither a day nor "u" is present, so the clock chooses the day. At kSoldAt it is the
        // day whose entry was undone just above, hence the answer that the sale is already
        // deleted.
        m_cloud->seed(kReservation, {{"status", "confirmed"}, {"sale", QVariantMap{{"tq", i64Of(1)}}}});
        platform::Clock::setNowForTesting([] { return kSoldAt; });
        QCOMPARE(failureOf(repo().deleteReservationSale(m_store, kReservation)),
                 QStringLiteral("Prodaja na rezervaciji je već obrisana."));
        // Three days later the same summary points to 2024-03-08, where nothing was sold, and the
        // answer changes to not found.
        platform::Clock::setNowForTesting([] { return kSoldAt.addDays(3); });
        QCOMPARE(failureOf(repo().deleteReservationSale(m_store, kReservation)),
                 QStringLiteral("Prodaja na rezervaciji nije pronađena."));
        // One more letter makes a well-formed path to a reservation that does not exist, which
        // must not be confused with one that has no sale.
        QCOMPARE(failureOf(repo().deleteReservationSale(m_store, kReservation + "y")),
                 QStringLiteral("Rezervacija ne postoji."));
    }

    void editDuringAnotherDesksSale() {
        // The editor showed 5 and adds 3; meanwhile another desk sold 2.
        auto other = m_cloud->newClient();
        testsupport::await(MagacinRepository(*other).sellItems(m_store, request({{"1", 2, {}}})));
        // The last argument is the stock the editor showed. What gets booked is the difference, 8
        // - 5 = +3, on top of the 3 that are left, giving 6. Writing the 8 as it stands would
        // bring back the two pieces just sold.
        testsupport::await(repo().updateWarehouseItem(m_store, "1", " Gel plus ", 8, 3.25, 5));
        QCOMPARE(field(kItems, "i.1.q"), i64Of(6));
        QCOMPARE(field(kItems, "i.1.n").toString(), QStringLiteral("Gel plus"));
        QCOMPARE(field(kItems, "i.1.p").toDouble(), 3.25);
        // Taking away the 5 it showed would go below what is left.
        QCOMPARE(failureOf(repo().updateWarehouseItem(m_store, "2", "Vosak", 0, 5.0, 5)),
                 QStringLiteral("Ne možeš oduzeti više od trenutnog stanja."));
        QCOMPARE(field(kItems, "i.2.q"), i64Of(4));
    }

    void watches() {
        // As text "10" sorts before "2", so the order expected below cannot come from the map's
        // own key order. The entry "x" is no item and has to be skipped without spoiling the list.
        m_cloud->seed(
            kItems,
            {{"i", QVariantMap{{"10", itemMap(10, "Z", 1, 1)}, {"2", itemMap(2, "A", 1, 1)}, {"x", "not a map"}}}});
        QList<WarehouseItem> items{WarehouseItem{}};
        docs::ListenerRegistration a =
            repo().watchWarehouseItems(m_store, [&](const QList<WarehouseItem> &l) { items = l; });
        QVERIFY(waitFor([&] { return items.size() == 2; }));
        QCOMPARE(items[0].id, qint64(2));
        QCOMPARE(items[1].id, qint64(10));

        // Starts with one element so that the wait can only end through the callback. An empty
        // starting list would pass before anything was delivered.
        QList<WarehouseItem> none{WarehouseItem{}};
        docs::ListenerRegistration b =
            repo().watchWarehouseItems(storeOf(kBeta), [&](const QList<WarehouseItem> &l) { none = l; });
        QVERIFY(waitFor([&] { return none.isEmpty(); }));

        QString error;
        // The name is a number here, which unlike the entry "x" above is not passed over: the
        // watch must report it through the error callback.
        m_cloud->seed(kItems, {{"i", QVariantMap{{"1", QVariantMap{{"n", i64Of(5)}}}}}});
        docs::ListenerRegistration c = repo().watchWarehouseItems(
            m_store, [](const QList<WarehouseItem> &) {}, [&](const QString &e) { error = e; });
        QVERIFY(waitFor([&] { return !error.isEmpty(); }));

        // Today's counter sales, newest first, without reservation sales or undone ones.
        seedItems();
        seedReservation();
        const QDateTime now = QDateTime::currentDateTime();
        // The clock is held at one moment so that the watch and the sales below go by the same
        // idea of today.
        platform::Clock::setNowForTesting([now] { return now; });
        // The three sales are booked at -5, -1 and -3 seconds. Newest first is then -1, -3, -5,
        // which is neither the order of booking nor its reverse.
        testsupport::await(repo().sellItems(m_store, request({{"1", 1, {}}}, now.addSecs(-5))));
        testsupport::await(repo().sellItems(m_store, request({{"2", 1, {}}}, now.addSecs(-1))));
        testsupport::await(repo().sellItems(m_store, request({{"1", 1, {}}}, now.addSecs(-3))));
        // Lands in the same day document as the counter sales, so the expected count of 3 shows
        // that it was left out.
        testsupport::await(
            repo().sellItemsForReservation(m_store, reservationRequest({{"1", 1, {}}}, now), kReservation));
        QList<MagacinSaleHistoryEntry> sales;
        docs::ListenerRegistration d =
            repo().watchManualSalesHistory(m_store, [&](const QList<MagacinSaleHistoryEntry> &l) { sales = l; });
        QVERIFY(waitFor([&] { return sales.size() == 3; }));
        QCOMPARE(sales[0].lines.first().name, QStringLiteral("Vosak"));
        QVERIFY(sales[1].soldAt > sales[2].soldAt);
        // The history entry carries its own day and sale id, and these two are all the rollback
        // needs. The list must then shrink by itself through the running watch.
        testsupport::await(repo().deleteManualSale(m_store, sales[0].dayId, sales[0].saleId));
        QVERIFY(waitFor([&] { return sales.size() == 2; }));
    }
};

// The backend's rules: a caller without an active access entry for the business changes nothing.
class TestMagacinAccess : public QObject {
    Q_OBJECT
private slots:
    // This caller is properly signed in but has an access entry for the other business only. Both
    // kinds of write are tried against the first business, a sale and a new item, and the
    // documents are then checked for traces.
    void callerOfAnotherBusinessIsRefused() {
        TestCloud cloud(TestCloud::Access::Rules);
        addOwner(cloud, kOwner, {accessEntry(kBeta, "owner")});
        // Seeds and reads through the cloud object are not held to the rules that bind the
        // signed-in client; otherwise the test could neither set up this business nor look into it
        // afterwards.
        cloud.seed(kItems, {{"ni", i64Of(1)}, {"i", QVariantMap{{"1", itemMap(1, "Gel", 5, 3.2)}}}});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        const MagacinRepository repo(ctx.context().firestore());
        const QString failure = failureOf(repo.sellItems(storeOf(kAlpha), request({{"1", 1, {}}})));
        QVERIFY2(!failure.isEmpty(), "a sale in a business without access must fail");
        QVERIFY(!failureOf(repo.createWarehouseItem(storeOf(kAlpha), "X", 1, 1)).isEmpty());
        // A sale would have changed the quantity and a new item the counter, so the two together
        // cover both refused calls.
        QCOMPARE(at(cloud.read(kItems), "i.1.q"), i64Of(5));
        QCOMPARE(at(cloud.read(kItems), "ni"), i64Of(1));
        QVERIFY(!cloud.read(kDay));
        QVERIFY(!cloud.read(kMonth));
        // In its own business the same caller sells.
        cloud.seed(kBeta + "/warehouse_items/main", {{"i", QVariantMap{{"1", itemMap(1, "Gel", 5, 3.2)}}}});
        testsupport::await(repo.sellItems(storeOf(kBeta), request({{"1", 1, {}}})));
        QCOMPARE(at(cloud.read(kBeta + "/warehouse_items/main"), "i.1.q"), i64Of(4));
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc file of the same name has to be
// included after them.
ZD_REGISTER_TEST(TestMagacinRepository)
ZD_REGISTER_TEST(TestMagacinAccess)

#include "tst_magacin_repository.moc"
