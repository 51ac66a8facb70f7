// What the backend's reservation functions write, computed from the stored documents: terminal
// statuses with the release of the used slots, approval decisions, work allocations, and the
// validation of the path parts a call names.

#include "cloud/functions/reservation_function_plans.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace cloud::reservation_functions;

namespace {

// The id "R1" ties this target to the fixtures below: reservation() carries it and the used-slots
// document has an entry beginning with it. Change one and the release checks no longer match.
const ReservationTarget kTarget{"sarajevo", "b1", "R1"};

// Runs the call and gives back "code: message" of the DocsError it throws, or an empty string when
// it succeeds, so that one QCOMPARE covers both outcomes. Other exception types are not caught
// here.
QString failure(const std::function<void()> &f) {
    try {
        f();
    } catch (const docs::DocsError &e) {
        return e.code() + QStringLiteral(": ") + e.message();
    }
    return {};
}

// A reservation of employee A for two half-hour keys, with one equipment key. Of its two required
// approvals the consultation has a pending review and the health card has no review at all, so
// both are undecided. The slot and equipment keys must also be present in kUsedSlots, or the
// release tests would have nothing to free.
QVariantMap reservation(const QString &status) {
    return {{"reservationId", "R1"},
            {"status", status},
            {"dateYmd", "2025-03-10"},
            {"employeeId", "A"},
            {"usedSlotKeys", QVariantList{"A|2025-03-10|09:00", "A|2025-03-10|09:30"}},
            {"usedEquipmentKeys", QVariantList{"res_fen_0|2025-03-10|09:00"}},
            {"approvalRequirements", QVariantList{"consultation", "health_card"}},
            {"approvalReviews", QVariantMap{{"consultation", QVariantMap{{"status", "pending"}}}}}};
}

// The day's document mixes what R1 holds with entries of B and R2 at the same hour, so a release
// that goes by time alone would show up. In the entry names 540 and 600 are minutes of the day: 9
// x 60 = 540 is 09:00 and 600 is 10:00, which covers the two half-hour keys.
const QVariantMap kUsedSlots{
    {"keys", QVariantMap{{"A|2025-03-10|09:00", true}, {"A|2025-03-10|09:30", true}, {"B|2025-03-10|09:00", true}}},
    {"k", QVariantMap{{"res_fen_0|2025-03-10|09:00", true}}},
    {"l", QVariantMap{{"R1_A_540_600", QVariantMap{{"r", "R1"}}}, {"R2_B_540_570", QVariantMap{{"r", "R2"}}}}}};

}  // namespace

// The planners take the stored documents as plain maps and return the writes to make, so these
// tests need no backend. parseTarget validates the path parts of a call; the other planners
// receive the reservation as it is stored and refuse with a DocsError when its state or the
// arguments do not fit. A rejected approval ends with the same kind of release as planTerminal, so
// a change to the release rules touches both tests.
class TestReservationFunctionPlans : public QObject {
    Q_OBJECT
private slots:
    void targets_data();
    void targets();
    void terminal();
    void terminalRefusals_data();
    void terminalRefusals();
    void approvals();
    void approvalWithUndecidedReview_data();
    void approvalWithUndecidedReview();
    void workAllocations();
    void workAllocationRefusals_data();
    void workAllocationRefusals();
};

void TestReservationFunctionPlans::targets_data() {
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<QString>("error");
    // A valid call as the base for the rows. Each row made by with() replaces one field, so the
    // error must come from that field.
    const QVariantMap ok{{"citySlug", "sarajevo"}, {"businessId", "b1"}, {"reservationId", "2025-03-10_09-00emp_1"}};
    auto with = [&](const QString &k, const QVariant &v) {
        QVariantMap m = ok;
        m.insert(k, v);
        return m;
    };
    QTest::newRow("ok") << ok << "";
    // The value ends up inside a document path, where a slash would start a new segment and lead
    // to another document. It is refused, not escaped.
    QTest::newRow("slash in the business")
        << with("businessId", "b1/../b2")
        << "invalid-argument: Neispravan zahtjev: polje \"businessId\" nije ispravno.";
    QTest::newRow("dot dot") << with("reservationId", "..")
                             << "invalid-argument: Neispravan zahtjev: polje \"reservationId\" nije ispravno.";
    // Path parts are not trimmed, unlike statuses and reasons: a blank would name a different
    // document, so the call is refused.
    QTest::newRow("blank around") << with("citySlug", " sarajevo")
                                  << "invalid-argument: Neispravan zahtjev: polje \"citySlug\" nije ispravno.";
    // Firestore reserves ids that begin and end with two underscores.
    QTest::newRow("reserved name") << with("reservationId", "__name__")
                                   << "invalid-argument: Neispravan zahtjev: polje \"reservationId\" nije ispravno.";
    // A number is not converted to text, even though "5" would make a usable id.
    QTest::newRow("not a text") << with("businessId", qint64(5))
                                << "invalid-argument: Neispravan zahtjev: polje \"businessId\" nije ispravno.";
    // Two fields are missing here and the error names the business, so that field is checked
    // before the reservation id.
    QTest::newRow("missing") << QVariantMap{{"citySlug", "x"}}
                             << "invalid-argument: Neispravan zahtjev: polje \"businessId\" nije ispravno.";
}

void TestReservationFunctionPlans::targets() {
    QFETCH(QVariantMap, args);
    QFETCH(QString, error);
    ReservationTarget t;
    // When parseTarget throws, the assignment does not happen and t keeps its default value. That
    // is why the path is looked at only for the row without an error.
    QCOMPARE(failure([&] { t = parseTarget(args); }), error);
    if (error.isEmpty()) {
        QCOMPARE(t.reservationPath(), QStringLiteral("business_sarajevo/b1/reservations_slots/2025-03-10_09-00emp_1"));
    }
}

void TestReservationFunctionPlans::terminal() {
    // The reason is padded to show that it is trimmed before it is stored.
    const auto w = planTerminal(kTarget, reservation("pending"), kUsedSlots, "cancelled", " Drugo ");
    QCOMPARE(w.reservationUpdate.value("status").toString(), QStringLiteral("cancelled"));
    QCOMPARE(w.reservationUpdate.value("cancelReason").toString(), QStringLiteral("Drugo"));
    // The plan holds a sentinel in place of a time, because the time is filled in when the write
    // is applied. Comparing it with a date here would fail.
    QVERIFY(docs::asSentinel(w.reservationUpdate.value("updatedAt")));
    // The day in the path comes from the reservation's dateYmd, not from the call.
    QCOMPARE(w.usedSlotsPath, QStringLiteral("business_sarajevo/b1/used_slots/2025-03-10"));
    // The merge names just the entries to release. B's key at 09:00 is absent from it, so merging
    // leaves that key alone. QMap returns its keys sorted, which fixes the order of the expected
    // list.
    QCOMPARE(w.usedSlotsMerge.value("keys").toMap().keys(), (QStringList{"A|2025-03-10|09:00", "A|2025-03-10|09:30"}));
    QCOMPARE(w.usedSlotsMerge.value("k").toMap().keys(), QStringList{"res_fen_0|2025-03-10|09:00"});
    // The entry of R2 overlaps in time but belongs to another reservation, so it must not appear.
    QCOMPARE(w.usedSlotsMerge.value("l").toMap().keys(), QStringList{"R1_A_540_600"});

    // Without a used-slots document nothing is released.
    QVERIFY(planTerminal(kTarget, reservation("confirmed"), std::nullopt, "denied", "owner_denied")
                .usedSlotsPath.isEmpty());
}

void TestReservationFunctionPlans::terminalRefusals_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("error");
    // The stored status is matched after trimming and without regard to case. Moving from one
    // final status to the other is refused as well, so a cancelled reservation cannot become
    // denied.
    QTest::newRow("already cancelled") << " Cancelled "
                                       << "denied"
                                       << "failed-precondition: Rezervacija je već otkazana ili odbijena.";
    QTest::newRow("already denied") << "denied"
                                    << "cancelled"
                                    << "failed-precondition: Rezervacija je već otkazana ili odbijena.";
    // An empty current status stands for a reservation document that does not exist; the test body
    // turns it into nullopt.
    QTest::newRow("missing") << ""
                             << "cancelled"
                             << "not-found: Rezervacija ne postoji.";
    // The stored status would allow a change, so the refusal is due to the requested status alone.
    QTest::newRow("other status") << "pending"
                                  << "done"
                                  << "invalid-argument: Status mora biti \"cancelled\" ili \"denied\".";
}

void TestReservationFunctionPlans::terminalRefusals() {
    QFETCH(QString, current);
    QFETCH(QString, status);
    QFETCH(QString, error);
    // The explicit std::optional is needed: a bare map and nullopt have no common type, and the
    // conditional would not compile.
    const std::optional<QVariantMap> data = current.isEmpty() ? std::nullopt : std::optional(reservation(current));
    QCOMPARE(failure([&] { planTerminal(kTarget, data, kUsedSlots, status, "x"); }), error);
}

// Walks through the outcomes of a decision: still waiting, confirmed, denied, and the two
// refusals. The result depends on the decision together with the reviews already stored, so each
// step sets up its own reservation.
void TestReservationFunctionPlans::approvals() {
    // One of two reviews approved: still waiting.
    auto w = planApprovalDecision(kTarget, reservation("approval_pending"), kUsedSlots, "consultation", true, "", "u1",
                                  "o@x.ba");
    // Leaving the status out of the update keeps the stored approval_pending. The health card has
    // no review yet, and a missing review counts as undecided.
    QVERIFY(!w.reservationUpdate.contains("status"));
    QCOMPARE(
        w.reservationUpdate.value("approvalReviews").toMap().value("consultation").toMap().value("status").toString(),
        QStringLiteral("approved"));
    // While the reservation waits it still holds its time, so no write to the used slots is
    // planned.
    QVERIFY(w.usedSlotsPath.isEmpty());

    // The last pending review approved: confirmed.
    QVariantMap both = reservation("approval_pending");
    // This replaces the whole review map. The health card has no entry until the decision below
    // supplies it, and with that both requirements are decided.
    both.insert("approvalReviews", QVariantMap{{"consultation", QVariantMap{{"status", "approved"}}}});
    w = planApprovalDecision(kTarget, both, kUsedSlots, "health_card", true, "", "u1", "");
    QCOMPARE(w.reservationUpdate.value("status").toString(), QStringLiteral("confirmed"));

    // A rejection ends it and frees its time.
    w = planApprovalDecision(kTarget, reservation("approval_pending"), kUsedSlots, "health_card", false,
                             " nepotpun karton ", "u1", "");
    // One rejection is enough: the consultation is still pending here and does not hold the denial
    // back.
    QCOMPARE(w.reservationUpdate.value("status").toString(), QStringLiteral("denied"));
    QCOMPARE(
        w.reservationUpdate.value("approvalReviews").toMap().value("health_card").toMap().value("reason").toString(),
        QStringLiteral("nepotpun karton"));
    // The release frees what R1 holds and leaves R2 alone, as in terminal().
    QCOMPARE(w.usedSlotsMerge.value("l").toMap().keys(), QStringList{"R1_A_540_600"});

    // A plain "pending" is not "approval_pending", so there is nothing to approve even though the
    // consultation is required and undecided.
    QCOMPARE(failure([&] {
                 planApprovalDecision(kTarget, reservation("pending"), kUsedSlots, "consultation", true, "", "", "");
             }),
             QStringLiteral("failed-precondition: Rezervacija ne čeka odobrenje."));
    // The reservation is waiting this time, but the health card is not among its requirements. A
    // decision on an approval that was not asked for is refused, not stored.
    QVariantMap onlyConsultation = reservation("approval_pending");
    onlyConsultation.insert("approvalRequirements", QVariantList{"consultation"});
    QCOMPARE(
        failure([&] { planApprovalDecision(kTarget, onlyConsultation, kUsedSlots, "health_card", true, "", "", ""); }),
        QStringLiteral("failed-precondition: Rezervacija ne traži ovo odobrenje."));
}

// The consultation is approved now; what is stored for the health card decides whether the
// reservation is confirmed. Only a decided review lets it through.
void TestReservationFunctionPlans::approvalWithUndecidedReview_data() {
    // The column is a QVariant so that it can hold a map as well as a null. The maps in the rows
    // are wrapped explicitly because Qt Test checks that the type streamed in matches the column.
    QTest::addColumn<QVariant>("healthCard");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("status null") << QVariant(QVariantMap{{"status", docs::nullValue()}}) << false;
    // The review exists and has content, but without a status it is no decision.
    QTest::newRow("no status") << QVariant(QVariantMap{{"note", "x"}}) << false;
    QTest::newRow("status pending") << QVariant(QVariantMap{{"status", "pending"}}) << false;
    QTest::newRow("review null") << docs::nullValue() << false;
    QTest::newRow("approved") << QVariant(QVariantMap{{"status", "approved"}}) << true;
}

void TestReservationFunctionPlans::approvalWithUndecidedReview() {
    QFETCH(QVariant, healthCard);
    QFETCH(bool, confirmed);
    QVariantMap data = reservation("approval_pending");
    // Replaces the fixture's reviews, so the stored health card value is exactly the one from the
    // row.
    data.insert("approvalReviews",
                QVariantMap{{"consultation", QVariantMap{{"status", "pending"}}}, {"health_card", healthCard}});
    const auto w = planApprovalDecision(kTarget, data, kUsedSlots, "consultation", true, "", "u1", "");
    // When the update has no status, value() gives an invalid QVariant whose text is empty. The
    // empty QString therefore means that the reservation is not confirmed by this decision.
    QCOMPARE(w.reservationUpdate.value("status").toString(), confirmed ? QStringLiteral("confirmed") : QString());
}

namespace {

// Two services with different shapes, which the refusal rows rely on: index 0 has one
// questionnaire answer and index 1 has none. Valid service indexes are thus 0 and 1, and the one
// valid answer index is 0, on service 0.
QVariantMap withServices(QVariantMap data) {
    data.insert("services",
                QVariantList{QVariantMap{{"id", "s1"},
                                         {"name", "Boja"},
                                         {"price", qint64(40)},
                                         {"questionnaireAnswers", QVariantList{QVariantMap{{"answerId", "a1"}}}}},
                             QVariantMap{{"id", "s2"}, {"name", "Feniranje"}, {"price", qint64(15)}}});
    return data;
}

// A valid part of service 1, altered by the changes given. A null value in the changes removes the
// field, so a row can test a missing field but cannot store a null through this helper.
QVariantMap allocation(const QVariantMap &changes = {}) {
    QVariantMap a{{"employeeId", "B"},
                  {"employeeName", "Mirza"},
                  {"amount", 12.5},
                  {"serviceIndex", qint64(1)},
                  {"serviceId", "s2"},
                  {"serviceName", "Feniranje"},
                  {"componentType", "service"},
                  {"componentLabel", "Cijela usluga"}};
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isNull()) a.remove(it.key());
        else a.insert(it.key(), it.value());
    }
    return a;
}

}  // namespace

void TestReservationFunctionPlans::workAllocations() {
    // More than a service's price in parts stays savable: the price may have been lowered since.
    const QVariantMap answer{{"serviceIndex", qint64(0)},
                             {"componentType", "questionnaire_answer"},
                             {"questionnaireAnswerIndex", qint64(0)},
                             {"amount", qint64(50)}};
    // The three parts for service 1 add up to 12.5 + 20 + 12.5 = 45 against a price of 15. The
    // last part also shows two tolerances: a missing component type is accepted, and so is an
    // index stored as the double 1.0, because it is a whole number.
    const QVariantList list{allocation(), allocation({{"amount", 20.0}}), allocation(answer),
                            allocation({{"componentType", QVariant()}, {"serviceIndex", 1.0}})};
    const auto w = planWorkAllocations(withServices(reservation("confirmed")), list);
    QCOMPARE(w.reservationUpdate.value("workAllocations"), QVariant(list));
    // An empty list is a valid value and is written as such, which clears an earlier split. It
    // passes even though this reservation has no services.
    QCOMPARE(planWorkAllocations(reservation("confirmed"), QVariantList{}).reservationUpdate.value("workAllocations"),
             QVariant(QVariantList{}));
    QCOMPARE(failure([&] { planWorkAllocations(reservation("confirmed"), QVariantList{"x"}); }),
             QStringLiteral("invalid-argument: Neispravan zahtjev: podjela rada mora biti lista mapa."));
    QCOMPARE(failure([&] { planWorkAllocations(std::nullopt, list); }),
             QStringLiteral("not-found: Rezervacija ne postoji."));
    // The limit is inclusive: 101 copies of a valid part are refused, and the same part 100 times
    // passes in the check after this one.
    QCOMPARE(
        failure([&] { planWorkAllocations(withServices(reservation("confirmed")), QVariantList(101, allocation())); }),
        QStringLiteral("invalid-argument: Podjela rada može imati najviše 100 dijelova."));
    QVERIFY(failure([&] {
                planWorkAllocations(withServices(reservation("confirmed")), QVariantList(100, allocation()));
            }).isEmpty());
}

void TestReservationFunctionPlans::workAllocationRefusals_data() {
    // The changes are laid over a valid allocation, so each row differs from an accepted part in
    // just the fields it lists.
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no employee") << QVariantMap{{"employeeId", QVariant()}} << "nedostaje radnik.";
    QTest::newRow("blank employee") << QVariantMap{{"employeeId", "  "}} << "nedostaje radnik.";
    QTest::newRow("employee not a text") << QVariantMap{{"employeeId", qint64(7)}} << "nedostaje radnik.";
    QTest::newRow("amount 0") << QVariantMap{{"amount", 0.0}} << "iznos mora biti veći od 0.";
    QTest::newRow("negative amount") << QVariantMap{{"amount", qint64(-5)}} << "iznos mora biti veći od 0.";
    // Text is not parsed as a number, and the same message as for zero is used.
    QTest::newRow("amount as text") << QVariantMap{{"amount", "12,5"}} << "iznos mora biti veći od 0.";
    QTest::newRow("no amount") << QVariantMap{{"amount", QVariant()}} << "iznos mora biti veći od 0.";
    QTest::newRow("no service index") << QVariantMap{{"serviceIndex", QVariant()}}
                                      << "usluga ne postoji na rezervaciji.";
    // The reservation has two services, so 2 is the first index past the end.
    QTest::newRow("service past the list")
        << QVariantMap{{"serviceIndex", qint64(2)}} << "usluga ne postoji na rezervaciji.";
    QTest::newRow("negative service") << QVariantMap{{"serviceIndex", qint64(-1)}}
                                      << "usluga ne postoji na rezervaciji.";
    // Cutting 0.5 down to 0 would credit a real service, so a fraction is refused, while 1.0 is
    // accepted in workAllocations().
    QTest::newRow("fractional service") << QVariantMap{{"serviceIndex", 0.5}} << "usluga ne postoji na rezervaciji.";
    // An unknown kind is an error, while a missing kind is accepted.
    QTest::newRow("unknown kind") << QVariantMap{{"componentType", "bonus"}} << "nepoznata vrsta dijela.";
    // Service 0 has a single answer at index 0, so index 1 is the first one past it.
    QTest::newRow("answer past the answers") << QVariantMap{{"serviceIndex", qint64(0)},
                                                            {"componentType", "questionnaire_answer"},
                                                            {"questionnaireAnswerIndex", qint64(1)}}
                                             << "odgovor ne postoji na usluzi.";
    // The service index stays at 1 from the base allocation, and that service has no answers, so
    // even index 0 is out of range.
    QTest::newRow("answer of a service without answers")
        << QVariantMap{{"componentType", "questionnaire_answer"}, {"questionnaireAnswerIndex", qint64(0)}}
        << "odgovor ne postoji na usluzi.";
}

void TestReservationFunctionPlans::workAllocationRefusals() {
    QFETCH(QVariantMap, changes);
    QFETCH(QString, reason);
    // The valid part comes first, so the faulty one has to be found in second place. One faulty
    // part refuses the whole list.
    const QVariantList list{allocation(), allocation(changes)};
    QCOMPARE(failure([&] { planWorkAllocations(withServices(reservation("confirmed")), list); }),
             QStringLiteral("invalid-argument: Podjela rada nije ispravna: ") + reason);
}

ZD_REGISTER_TEST(TestReservationFunctionPlans)
#include "tst_reservation_function_plans.moc"
