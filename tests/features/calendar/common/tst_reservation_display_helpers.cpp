/*
 * Checks how stored reservation data becomes what the calendar shows: a status colour and theme
 * token, an hour and minute text, and a label for a pending approval. It also covers the two
 * readers underneath that turn loosely typed stored values into a date-time or a list of strings.
 * The colour and label tests are table driven: Qt Test calls the slot ending in _data first, then
 * runs its partner once per row, and QFETCH takes the columns by name and type. The slots share no
 * changing state, so their order does not matter.
 */
#include "features/calendar/common/reservation_display_helpers.h"
#include "platform/docs/model/value.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;

namespace {
// The status is padded with blanks, so each case built here also depends on the helper trimming
// it. An invalid QVariant leaves its field out, while a value of the wrong type, such as a plain
// string for the requirements, is stored as given.
QVariantMap pendingWith(const QVariant &requirements, const QVariant &reviews) {
    QVariantMap data{{"status", " approval_pending "}};
    if (requirements.isValid()) data.insert("approvalRequirements", requirements);
    if (reviews.isValid()) data.insert("approvalReviews", reviews);
    return data;
}
// These two requirements have their own wording in the label; the "deposit" row below shows
// another one falling back to the general text.
const QVariantList kBoth{"consultation", "health_card"};
}  // namespace

class TstReservationDisplayHelpers : public QObject {
    Q_OBJECT
private slots:
    void statusColors_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<uint>("argb");
        QTest::addColumn<QString>("token");  // the colour's name among the theme's tokens
        // Blanks and capitals must not matter here: the status is matched after trimming and
        // without regard to case.
        QTest::newRow("confirmed, capitalised with blanks") << " Confirmed " << 0xFF4CAF50u << "statusConfirmed";
        QTest::newRow("done") << "done" << 0xFF1976D2u << "statusDone";
        QTest::newRow("completed") << "COMPLETED" << 0xFF1976D2u << "statusDone";
        QTest::newRow("no_show") << "no_show" << 0xFFD32F2Fu << "statusNoShow";
        QTest::newRow("noshow") << "noshow" << 0xFFD32F2Fu << "statusNoShow";
        // Spellings are not guessed at. A status that is not recognised gets the pending colour,
        // the same as an empty one.
        QTest::newRow("no-show with a hyphen is unknown") << "no-show" << 0xFFEF6C00u << "statusPending";
        QTest::newRow("cancelled") << "cancelled" << 0xFF616161u << "statusCancelled";
        QTest::newRow("canceled") << "canceled" << 0xFF616161u << "statusCancelled";
        // The top byte is the alpha, so 0xDD is 221 of 255 and the calendar shows through.
        QTest::newRow("blocked keeps its translucency") << "blocked" << 0xDD000000u << "statusBlocked";
        QTest::newRow("block") << "Block" << 0xDD000000u << "statusBlocked";
        QTest::newRow("pending") << "pending" << 0xFFEF6C00u << "statusPending";
        QTest::newRow("empty") << "" << 0xFFEF6C00u << "statusPending";
    }
    void statusColors() {
        QFETCH(QString, status);
        QFETCH(uint, argb);
        QFETCH(QString, token);
        // The comparison needs rgba(), as rgb() reports full alpha and would turn 0xDD000000 into
        // 0xFF000000.
        QCOMPARE(statusColor(status).rgba(), argb);
        QCOMPARE(statusToken(status), token);
    }

    void hoursAndMinutes() {
        QCOMPARE(fmtHm(QDateTime(QDate(2025, 5, 1), QTime(9, 5))), QStringLiteral("09:05"));
        QCOMPARE(fmtHm(QDateTime(QDate(2025, 5, 1), QTime(0, 0))), QStringLiteral("00:00"));
        // Seconds are cut off, not rounded, so the last minute of the day does not become 24:00.
        QCOMPARE(fmtHm(QDateTime(QDate(2025, 5, 1), QTime(23, 59, 59))), QStringLiteral("23:59"));
        // In the date-time's own zone, not the local one.
        const QDateTime utc(QDate(2025, 5, 1), QTime(7, 30), Qt::UTC);
        // 07:30 UTC seen at an offset of minus three hours is 04:30, whatever zone the test
        // machine is in.
        QCOMPARE(fmtHm(utc.toOffsetFromUtc(-3 * 3600)), QStringLiteral("04:30"));
    }

    void approvalLabel_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("label");  // empty = none
        QTest::newRow("both pending, no reviews")
            << pendingWith(kBoth, QVariant()) << "Čeka konsultaciju i pregled medicinskog kartona";
        QTest::newRow("consultation reviewed with any other status")
            << pendingWith(kBoth, QVariantMap{{"consultation", QVariantMap{{"status", "approved"}}}})
            << "Čeka pregled medicinskog kartona";
        // A rejected review is decided too, so the health card drops out of the label and the
        // consultation is left.
        QTest::newRow("review status pending still pending")
            << pendingWith(kBoth, QVariantMap{{"consultation", QVariantMap{{"status", "pending"}}},
                                              {"health_card", QVariantMap{{"status", "rejected"}}}})
            << "Čeka konsultaciju";
        QTest::newRow("review without status counts as pending")
            << pendingWith(QVariantList{"health_card"}, QVariantMap{{"health_card", QVariantMap{}}})
            << "Čeka pregled medicinskog kartona";
        QTest::newRow("review with a null status counts as pending")
            << pendingWith(QVariantList{"health_card"},
                           QVariantMap{{"health_card", QVariantMap{{"status", docs::nullValue()}}}})
            << "Čeka pregled medicinskog kartona";
        QTest::newRow("review that is not a map counts as pending")
            << pendingWith(QVariantList{"consultation"}, QVariantMap{{"consultation", "done"}}) << "Čeka konsultaciju";
        // The list of requirements leads, not the reviews: a pending review that nobody requires
        // gives the general text.
        QTest::newRow("a review without a requirement does not count")
            << pendingWith(QVariantList{}, QVariantMap{{"consultation", QVariantMap{{"status", "pending"}}}})
            << "Čeka odobrenje";
        QTest::newRow("another requirement alone")
            << pendingWith(QVariantList{"deposit"}, QVariant()) << "Čeka odobrenje";
        QTest::newRow("no requirements") << pendingWith(QVariant(), QVariant()) << "Čeka odobrenje";
        QTest::newRow("requirements not a list") << pendingWith("consultation", QVariant()) << "Čeka odobrenje";
        QTest::newRow("another status") << QVariantMap{{"status", "pending"}, {"approvalRequirements", kBoth}} << "";
        // Trimmed but case-sensitive, unlike statusColor, which accepts "COMPLETED".
        QTest::newRow("status is exact after trimming") << QVariantMap{{"status", "Approval_Pending"}} << "";
        QTest::newRow("no status") << QVariantMap{} << "";
    }
    void approvalLabel() {
        QFETCH(QVariantMap, data);
        QFETCH(QString, label);
        const auto shown = pendingApprovalStatusLabel(data);
        // Presence is compared first. Otherwise a missing label would skip the check below and
        // pass a row that expects text.
        QCOMPARE(shown.has_value(), !label.isEmpty());
        if (shown) QCOMPARE(*shown, label);
    }

    void approvalLabelUppercase() {
        QCOMPARE(pendingApprovalStatusLabel(pendingWith(QVariantList{"consultation"}, QVariant()), true),
                 std::optional<QString>(QStringLiteral("ČEKA KONSULTACIJU")));
    }

    void timestampLike() {
        // The 250 milliseconds must survive the trip through docs::Timestamp, since QDateTime
        // compares to the millisecond.
        const QDateTime local(QDate(2025, 3, 30), QTime(8, 15, 0, 250));
        QCOMPARE(detail::timestampLikeToDateTime(QVariant::fromValue(docs::Timestamp::fromDateTime(local))),
                 std::optional<QDateTime>(local));
        // The local wall clock of that instant.
        QCOMPARE(fmtHm(*detail::timestampLikeToDateTime(QVariant::fromValue(docs::Timestamp::fromDateTime(local)))),
                 QStringLiteral("08:15"));
        const QDateTime utc(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        // Equality of QDateTime compares instants and would not notice a change to local time, so
        // the time spec is checked itself.
        QCOMPARE(detail::timestampLikeToDateTime(utc)->timeSpec(), Qt::UTC);  // taken unchanged
        // The ISO text and the epoch milliseconds on the next line both name the instant above,
        // yet neither is accepted: the type decides, not the content.
        QCOMPARE(detail::timestampLikeToDateTime(QVariant("2025-01-01T00:00:00Z")), std::nullopt);
        QCOMPARE(detail::timestampLikeToDateTime(QVariant::fromValue<qint64>(1735689600000)), std::nullopt);
        QCOMPARE(detail::timestampLikeToDateTime(docs::nullValue()), std::nullopt);
    }

    void stringList() {
        // Five entries shrink to one: blanks are trimmed before duplicates are dropped, and blank
        // or null entries vanish.
        QCOMPARE(detail::parseStringList(QVariantList{" eq_b", "eq_b", "eq_b", "  ", docs::nullValue()}),
                 QStringList{"eq_b"});
        // The number becomes text, and the order is by character code: digits, then capitals, then
        // small letters. "B" and "b" stay two entries.
        QCOMPARE(detail::parseStringList(QVariantList{"b", QVariant::fromValue<qint64>(10), "a", "B"}),
                 (QStringList{"10", "B", "a", "b"}));
        // A single string is not wrapped into a list of one.
        QCOMPARE(detail::parseStringList(QVariant("eq_a")), QStringList());
        QCOMPARE(detail::parseStringList(QVariant()), QStringList());
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the moc include that follows is needed to
// link.
ZD_REGISTER_TEST(TstReservationDisplayHelpers)
#include "tst_reservation_display_helpers.moc"
