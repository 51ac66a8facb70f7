// Which live reservations wait for an approval, in which order, and what their cards say.

#include "features/calendar/hubs/booking_approval_queue.h"
#include "platform/docs/model/value.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;

namespace {

// Tests the approval queue on raw reservation maps keyed by id, as pendingApprovalEntries takes
// them. That function picks and orders the entries for one approval type, and the label functions
// then build the card lines from the map in each entry. A reservation must pass several conditions
// together: its own status, the type among its requirements, and a pending review of that type.
// The filter table breaks these one at a time, and the second test covers order and text.
QVariant ts(int h, int m) {
    return QVariant::fromValue(docs::Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 5), QTime(h, m))));
}

// Fields in `more` are inserted last, so they replace a default with the same key.
QVariantMap waiting(const QVariantList &requirements, const QVariantMap &reviews, const QVariantMap &more = {}) {
    QVariantMap m{{"status", "approval_pending"}, {"approvalRequirements", requirements}, {"approvalReviews", reviews}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

const QVariantMap kPending{{"status", "pending"}};

}  // namespace

class TestBookingApprovalQueue : public QObject {
    Q_OBJECT
private slots:
    void filter_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("consultation");
        QTest::addColumn<bool>("health");
        const QVariantList both{"consultation", "health_card"};
        QTest::newRow("both pending") << waiting(both, {{"consultation", kPending}, {"health_card", kPending}}) << true
                                      << true;
        // A required approval without a review entry is not listed, while the other type on the
        // same reservation still is.
        QTest::newRow("consultation review missing") << waiting(both, {{"health_card", kPending}}) << false << true;
        // The review status is compared with its case: "Pending" does not count as "pending".
        QTest::newRow("capital Pending") << waiting(both, {{"consultation", QVariantMap{{"status", "Pending"}}}})
                                         << false << false;
        QTest::newRow("review without status") << waiting(both, {{"consultation", QVariantMap{}}}) << false << false;
        // A pending review is not enough when its type is missing from the requirements;
        // health_card is required here but has no review.
        QTest::newRow("not required") << waiting({"health_card"}, {{"consultation", kPending}}) << false << false;
        QVariantMap plain = waiting(both, {{"consultation", kPending}});
        // The review stays pending and required, so the reservation's own status is what keeps it
        // out.
        plain.insert("status", "pending");
        QTest::newRow("status pending") << plain << false << false;
    }
    void filter() {
        QFETCH(QVariantMap, data);
        // With a single reservation the result has one entry or none, so its size says whether the
        // entry was accepted for that type.
        const QHash<QString, QVariantMap> live{{"r", data}};
        QTEST(pendingApprovalEntries(live, "consultation").size() == 1, "consultation");
        QTEST(pendingApprovalEntries(live, "health_card").size() == 1, "health");
    }

    void orderAndLabels() {
        const QVariantMap reviews{{"consultation", kPending}, {"health_card", QVariantMap{{"status", "approved"}}}};
        // QHash has no defined order, so the expected sequence has to come from the function: by
        // start time, with the reservation that has no start at the end.
        const QHash<QString, QVariantMap> live{
            {"late", waiting({"consultation"}, reviews, {{"startAt", ts(10, 0)}})},
            {"none", waiting({"consultation"}, reviews, {{"employeeName", " Lejla "}})},
            {"early", waiting({"consultation", "health_card"}, reviews,
                              {{"startAt", ts(9, 30)},
                               {"endAt", ts(10, 15)},
                               {"segmentPlan", QVariantList{1, 2, 3}},
                               {"usedEquipmentKeys", QVariantList{"a", "", "b"}},
                               {"chat_messages", QVariantMap{{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}}},
                               {"services", QVariantList{QVariantMap{{"name", " Boja "}}, QVariantMap{{"name", ""}},
                                                         "x", QVariantMap{{"name", "Pramenovi"}}}}})}};
        const QList<ApprovalEntry> entries = pendingApprovalEntries(live, "consultation");
        QStringList ids;
        for (const auto &e : entries) ids << e.first;
        QCOMPARE(ids, (QStringList{"early", "late", "none"}));
        const QVariantMap early = entries[0].second;
        QCOMPARE(approvalDateTimeLabel(early), QString::fromUtf8("05.03.2026. • 09:30–10:15"));
        QCOMPARE(approvalDateTimeLabel(entries[2].second), QString());
        // Names are trimmed; the blank name and the entry that is not a map are skipped.
        QCOMPARE(approvalServicesLabel(early), QString("Boja, Pramenovi"));
        // 09:30 to 10:15 gives 45 minutes. Segments and chat messages are counted as stored,
        // whatever their content, but the empty equipment key is left out and makes it 2.
        QCOMPARE(approvalTechnicalContextLabel(early),
                 QString::fromUtf8("45 min • 3 segmenta • pribor: 2 lockova • chat: 4 poruka"));
        // With false the line reports the health card, with true the consultation. The second
        // entry has an approved health card review too, but does not require one, so its line is
        // empty.
        QCOMPARE(approvalContextLabel(early, false), QString("Medicinski karton: approved"));
        QCOMPARE(approvalContextLabel(entries[1].second, false), QString());
        // A required approval with no review reads as pending here, although the queue itself
        // would not list it.
        QCOMPARE(approvalContextLabel(waiting({"consultation"}, {}), true), QString("Konsultacija: pending"));
        QCOMPARE(approvalClientText(early), QString("Klijent"));
    }
};

ZD_REGISTER_TEST(TestBookingApprovalQueue)
#include "tst_booking_approval_queue.moc"
