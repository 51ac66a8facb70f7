// The argument maps of the reservation server functions and their validation.

#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using Mutations = OwnerReservationServerMutations;

namespace {

// Runs f and hands back the message of the AppError it throws, or an empty string when it returns
// normally, so an empty result stands for success in the tests below. Only base::AppError is
// caught; any other exception type leaves through the test function and is not turned into a
// message.
QString messageOfMutations(const std::function<void()> &f) {
    try {
        f();
    } catch (const base::AppError &e) {
        return e.message();
    }
    return {};
}

// The form encode() gives a point in time: a map with a single key whose value is milliseconds
// since the epoch. Expected values are built with it, so the key is spelled in one place.
QVariantMap ms(qint64 n) { return {{"__firestoreTimestampMs", n}}; }

}  // namespace

// The request builders are static and hand back a name and an argument map, so the tests compare
// those values directly and await nothing. Qt Test pairs each slot ending in _data with the slot
// of the same name without the suffix and runs that slot once for every row. Refusals arrive as
// AppError and are read through messageOfMutations.
class TestServerMutations : public QObject {
    Q_OBJECT
private slots:
    void citySlug_data();
    void citySlug();
    void businessPath_data();
    void businessPath();
    void encode();
    void requests();
    void approvals_data();
    void approvals();
    void servicesUpdateChecks();
};

void TestServerMutations::citySlug_data() {
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("slug");  // empty: refused
    // Blanks are trimmed before the prefix is cut: " business_sarajevo " becomes
    // "business_sarajevo" and then "sarajevo".
    QTest::newRow("blanks around") << " business_sarajevo "
                                   << "sarajevo";
    QTest::newRow("prefix alone") << "business_"
                                  << "";
    QTest::newRow("slug without prefix") << "sarajevo"
                                         << "";
}

void TestServerMutations::citySlug() {
    QFETCH(QString, collection);
    QFETCH(QString, slug);
    // Rows with a slug ask citySlug directly. Rows without one are checked through a builder,
    // because there the refusal shows as an error message that can be compared.
    if (!slug.isEmpty()) {
        QCOMPARE(Mutations::citySlug(collection), slug);
        return;
    }
    QCOMPARE(messageOfMutations([&] {
                 Mutations::setTerminalRequest(base::BusinessPath::fromCityCollection(collection, "b1"), "Drugo", "r1",
                                               "cancelled");
             }),
             QStringLiteral("Neispravna business kolekcija."));
}

void TestServerMutations::businessPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");  // "slug/id" or the message
    // Empty parts between slashes are dropped, so "business_sa//b 1/" still counts as two parts,
    // "business_sa" and "b 1". The blank inside the id is kept.
    QTest::newRow("doubled and trailing slash") << "business_sa//b 1/"
                                                << "sa/b 1";
    QTest::newRow("three parts") << "business_sa/b1/x"
                                 << "Neispravna putanja salona.";
    QTest::newRow("no prefix") << "sa/b1"
                               << "Neispravna putanja salona.";
    // The prefix is there, so the path check passes, but nothing is left after it. That is why
    // this row expects the message about the collection and not the one about the path.
    QTest::newRow("bare prefix") << "business_/b1"
                                 << "Neispravna business kolekcija.";
}

// One column serves both outcomes. A row that should be refused but parses fails inside the
// lambda, since "slug/id" cannot equal the expected message; a row that should parse but throws
// fails at the last comparison.
void TestServerMutations::businessPath() {
    QFETCH(QString, path);
    QFETCH(QString, result);
    const QString error = messageOfMutations([&] {
        const QVariantMap m = Mutations::parseBusinessPath(path);
        // A failed QCOMPARE returns from the lambda only. The failure is already recorded by then,
        // and the empty error makes the check after the lambda do nothing.
        QCOMPARE(m.value("citySlug").toString() + "/" + m.value("businessId").toString(), result);
    });
    if (!error.isEmpty()) QCOMPARE(error, result);
}

void TestServerMutations::encode() {
    // The first timestamp sits in a map inside a list, so it is converted only if encode()
    // descends through both. The other entries lie at the top level and cover plain values, null
    // and times before the epoch.
    const QVariantMap payload{
        {"slots", QVariantList{QVariantMap{{"startAt", QVariant::fromValue(docs::Timestamp(1700000000, 123456789))}}}},
        {"name", "Mia"},
        {"price", qint64(20)},
        {"paid", false},
        {"note", docs::nullValue()},
        {"at", QDateTime::fromMSecsSinceEpoch(-1)},
        {"before", QVariant::fromValue(docs::Timestamp::fromMicros(-1))}};
    const QVariantMap out = Mutations::encode(payload).toMap();
    // 1700000000 s and 123456789 ns give 1700000000 * 1000 + 123 = 1700000000123 ms; what is finer
    // than a millisecond is cut off.
    QCOMPARE(out.value("slots").toList().value(0).toMap().value("startAt").toMap(), ms(1700000000123));
    QCOMPARE(out.value("name"), QVariant("Mia"));
    QCOMPARE(out.value("price"), QVariant(qint64(20)));
    QCOMPARE(out.value("paid"), QVariant(false));
    QVERIFY(docs::isNull(out.value("note")));
    QCOMPARE(out.value("at").toMap(), ms(-1));
    // One microsecond before the epoch has to round down to -1 ms. Plain integer division, -1 /
    // 1000, would give 0 and move the time past its true value.
    QCOMPARE(out.value("before").toMap(), ms(-1));
}

void TestServerMutations::requests() {
    // The reason comes before the reservation id and the status after it. All three are strings,
    // so a swapped pair would still compile; different texts for reason and status make a swap
    // show up in the map below.
    const auto terminal = Mutations::setTerminalRequest(base::BusinessPath::fromCityCollection("business_sa", "b1"),
                                                        "owner_denied", "r1", "denied");
    QCOMPARE(terminal.name, QStringLiteral("ownerSetReservationTerminal"));
    // Comparing the whole map also catches an additional or a missing argument, which lookups of
    // single keys would not.
    QCOMPARE(terminal.arguments, (QVariantMap{{"citySlug", "sa"},
                                              {"businessId", "b1"},
                                              {"reservationId", "r1"},
                                              {"status", "denied"},
                                              {"reason", "owner_denied"}}));

    const auto create = Mutations::createRequest(
        base::BusinessPath::fromParts("business_sa", "b1"),
        {{"createdAt", docs::FieldValue::serverTimestamp()}, {"updatedAt", 1}, {"status", "confirmed"}}, "r1",
        "2025-03-10");
    QCOMPARE(create.name, QStringLiteral("ownerCreateSlotReservation"));
    QCOMPARE(create.arguments.value("citySlug").toString(), QStringLiteral("business_sa"));  // sent unchanged
    // createdAt and updatedAt are removed whatever they hold, here a server timestamp marker and
    // the plain number 1. The other field passes through.
    QCOMPARE(create.arguments.value("reservationData").toMap(), (QVariantMap{{"status", "confirmed"}}));
    QCOMPARE(create.arguments.value("usedSlotsDocId").toString(), QStringLiteral("2025-03-10"));

    // 09:05 has single digits in both parts, so it shows the zero padding of startHm, and
    // startMinute is 9 * 60 + 5 = 545. The expected startAt is computed from start because its
    // milliseconds depend on the local time zone.
    const QDateTime start(QDate(2025, 3, 10), QTime(9, 5));
    // Unlike the other builders called here, this one takes the business as a path string, and the
    // prefix is cut from it: "business_sa/b1" yields citySlug "sa".
    const auto move = Mutations::moveRequest({{"A", "B"}}, "business_sa/b1", "r1", start);
    QCOMPARE(move.name, QStringLiteral("ownerMoveSlotReservation"));
    QCOMPARE(move.arguments, (QVariantMap{{"citySlug", "sa"},
                                          {"businessId", "b1"},
                                          {"reservationId", "r1"},
                                          {"startAt", ms(start.toMSecsSinceEpoch())},
                                          {"dateYmd", "2025-03-10"},
                                          {"startMinute", qint64(545)},
                                          {"startHm", "09:05"},
                                          {"assignments", QVariantMap{{"A", "B"}}}}));

    booking::ServicePick first;
    first.id = "s1";
    booking::ServicePick second = first;
    second.id = "s2";
    const auto services = Mutations::updateServicesRequest(base::BusinessPath::fromCityCollection("business_sa", "b1"),
                                                           "r1", {first, second});
    QCOMPARE(services.name, QStringLiteral("ownerUpdateSlotReservationServices"));
    // Each pick is sent as its toReservationMap(), in the order given; the two ids differ, so a
    // changed order would fail.
    QCOMPARE(services.arguments.value("services"),
             QVariant(QVariantList{first.toReservationMap(), second.toReservationMap()}));

    const auto work = Mutations::setWorkAllocationsRequest(base::BusinessPath::fromCityCollection("business_sa", "b1"),
                                                           "r1", {QVariantMap{{"amount", 12.5}}});
    QCOMPARE(work.name, QStringLiteral("ownerSetReservationWorkAllocations"));
    QCOMPARE(work.arguments.value("workAllocations"), QVariant(QVariantList{QVariantMap{{"amount", 12.5}}}));
}

void TestServerMutations::approvals_data() {
    QTest::addColumn<bool>("approve");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("name");         // or the message
    QTest::addColumn<QVariant>("sentReason");  // invalid: no "reason" key
    // The type is matched without regard to case or surrounding blanks. An approval sends no
    // reason even when one is passed in.
    QTest::newRow("approve health card") << true << " Health_Card "
                                         << "business_sa"
                                         << "ignored"
                                         << "ownerApproveHealthCardReservation" << QVariant();
    // A rejection sends its reason trimmed: "  kasno  " goes out as "kasno".
    QTest::newRow("reject consultation") << false << "consultation"
                                         << "business_sa"
                                         << "  kasno  "
                                         << "ownerRejectConsultationReservation" << QVariant("kasno");
    // An empty reason on a rejection is still sent as an empty string; the key does not disappear
    // as it does on approval.
    QTest::newRow("reject, empty reason") << false << "consultation"
                                          << "business_sa"
                                          << ""
                                          << "ownerRejectConsultationReservation" << QVariant("");
    // Both the type and the collection are wrong here, and the message shows which check comes
    // first.
    QTest::newRow("unknown type checked first") << true << "x"
                                                << "bad"
                                                << ""
                                                << "Nepoznat tip odobrenja." << QVariant();
    QTest::newRow("bad collection") << true << "consultation"
                                    << "bad"
                                    << ""
                                    << "Neispravna business kolekcija." << QVariant();
}

void TestServerMutations::approvals() {
    QFETCH(bool, approve);
    QFETCH(QString, type);
    QFETCH(QString, collection);
    QFETCH(QString, reason);
    QFETCH(QString, name);
    QFETCH(QVariant, sentReason);
    // Declared outside the lambda so that the built request is still there for the comparisons
    // once the call has gone through.
    Mutations::Request request;
    const QString error = messageOfMutations([&] {
        request = Mutations::reviewBookingApprovalRequest(
            approve, base::BusinessPath::fromCityCollection(collection, "b1"), reason, type, "r1");
    });
    if (!error.isEmpty()) {
        QCOMPARE(error, name);
        return;
    }
    QCOMPARE(request.name, name);
    // The presence of the key is checked on its own, because value() returns an invalid QVariant
    // for a missing key and would hide the difference between not sent and sent without a value.
    QCOMPARE(request.arguments.contains("reason"), sentReason.isValid());
    if (sentReason.isValid()) QCOMPARE(request.arguments.value("reason"), sentReason);
}

void TestServerMutations::servicesUpdateChecks() {
    const auto check = [](const QList<booking::ServicePick> &services) {
        return messageOfMutations([&] { OwnerReservationsRepo::checkServicesForUpdate(services); });
    };
    booking::ServicePick plain;  // marked segmented, but without segments
    plain.id = "s1";
    plain.segmentedEnabled = true;
    // Copied from plain, so it differs only by its id and the one segment added below. That
    // segment is what turns an accepted service into a refused one.
    booking::ServicePick segmented = plain;
    segmented.id = "s2";
    segmented.segments = {booking::ServiceSegmentPick{}};
    booking::ServicePick dual;
    dual.id = "s3";
    dual.dualEmployee = true;
    QCOMPARE(check({}), QStringLiteral("Moraš izabrati barem jednu uslugu."));
    QCOMPARE(check({plain}), QString());
    // The dual service stands first in the list, yet the message about segments wins, so the order
    // of the list does not decide which refusal the user sees.
    QCOMPARE(check({dual, plain, segmented}),
             QStringLiteral("Segmentirane usluge trenutno nisu podržane u uređivanju usluga."));
    QCOMPARE(check({plain, dual}), QStringLiteral("Usluge sa dva radnika trenutno nisu podržane u uređivanju usluga."));
}

ZD_REGISTER_TEST(TestServerMutations)
#include "shared/base/business_path.h"
#include "tst_server_mutations.moc"
