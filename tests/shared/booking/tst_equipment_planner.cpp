// The equipment planner: its refusals in the order they are checked, the plan entries, the
// choice between feasible plans, and its result against a plain search over every order, unit
// and offset on generated cases.

#include "engine_fixture.h"
#include "shared/base/app_error.h"
#include "shared/booking/equipment_planner_v2.h"
#include "support/test_main.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

using namespace booking;
using namespace enginetest;

namespace {

// On the quarter-hour grid, as the planner demands. The plain search relies on this value too: it
// counts periods from minute 600 of the day and writes the same date into its keys.
const QDateTime kTen(QDate(2025, 3, 10), QTime(10, 0));

// The optional fields are left out and not set to a default, so tests also cover how the planner
// reads a map without them: no equipment, and a service that adds its time to the reservation.
QVariantMap svc(const QString &id, qint64 minutes, const QString &equipment = {}, bool affects = true) {
    QVariantMap m{{"id", id}, {"name", "Usluga " + id}, {"durationMin", i64(minutes)}};
    if (!equipment.isEmpty()) m.insert("equipmentId", equipment);
    if (!affects) m.insert("affectsDuration", false);
    return m;
}

// `unit` is the equipment id with the unit's index, so "a_0" is the first unit of "a". The date is
// that of kTen; a plan for another day would not meet these keys.
QString key(const QString &unit, const QString &hm) { return "res_" + unit + "|2025-03-10|" + hm; }

// Returns the message of a refusal, or an empty string when a plan was made. Callers use the empty
// string as the sign of success. Exceptions other than AppError pass through and fail the test.
QString failureOf(const EquipmentCapacities &caps, const QSet<QString> &used, const QList<QVariantMap> &services,
                  const QDateTime &start, int base) {
    try {
        buildEquipmentPlanV2(caps, used, services, start, base);
    } catch (const base::AppError &e) {
        // The prefix keeps an error of another kind from matching an expected message, even when
        // the text is the same.
        return e.kind() == base::AppError::Kind::StateError ? e.message() : "wrong kind: " + e.message();
    }
    return {};
}

// An index past the end gives an empty map, so a plan that is too short fails in the comparison
// and not by an access outside the list.
QVariantMap entryAt(const EquipmentPlanV2Result &r, int k) { return r.equipmentPlan.value(k).toMap(); }

// ---- a plain search, step by step as the planner's rules describe it -----------------------

struct RefPlaced {
    // Index in the list as given. The position in the order tried is the place of this entry in
    // `placed`.
    int service = 0;
    int offset = 0;
    // Stays -1 without equipment, the same value the comparison assumes when a plan entry has no
    // unit index.
    int unit = -1;
    // Quarter hours in which the unit is held, as minutes of the day: 10:15 is 615.
    QList<int> periods;
    // The shortened length, set only for a floating service that is longer than the whole
    // reservation.
    std::optional<int> cut;
};

// A complete placement with what it is ranked by, in this order: lower maxUtil, higher free, lower
// distance, and lastly the smaller orderKey.
struct RefPlan {
    QList<RefPlaced> placed;
    double maxUtil = 0;
    int free = 0;
    int distance = 0;
    QString orderKey;
};

// Tries every order, unit and offset by recursion and keeps the best complete plan in m_best.
// Reading the services and making the keys is left to the planner's own helpers; the search and
// the ranking are written separately, and those are what the comparison checks.
class ReferencePlanner {
public:
    ReferencePlanner(const EquipmentCapacities &caps, const QSet<QString> &used, const QList<QVariantMap> &services,
                     int base)
        : m_caps(caps), m_blocked(detail::blockedKeys(used)) {
        for (int i = 0; i < services.size(); ++i)
            m_services.append(detail::PlannerService::fromMap(caps, services[i], i));
        // Rounds up to a quarter hour: 10 becomes 24 / 15 * 15 = 15, 20 becomes 30, and 0 stays 0.
        m_base = (base + 14) / 15 * 15;
        m_total = m_base;
        // The order does not change this sum, so the total is known before the search begins. It
        // has to be, because floating services are limited by it.
        for (const auto &s : m_services) {
            if (s.affectsDuration) m_total += s.plannedDurationMin;
        }
    }

    std::optional<RefPlan> best() {
        // next_permutation reaches all orders only when it begins with the sorted one. That is
        // also the given order, so it is tried first.
        QList<int> order(m_services.size());
        std::iota(order.begin(), order.end(), 0);
        do {
            QList<RefPlaced> placed;
            QSet<QString> taken;
            // The first service that adds time begins after the rounded base. An order that cannot
            // be completed never reaches score, so m_best stays empty if this holds for all of
            // them.
            fill(order, 0, m_base, placed, taken);
        } while (std::next_permutation(order.begin(), order.end()));
        return m_best;
    }

    int total() const { return m_total; }

private:
    // The search asks for the same few keys again and again: each is made once.
    const QString &keyOf(const QString &eq, int unit, int period) {
        // On the first request an empty string is inserted, and at.second says that it still has
        // to be filled. Later insertions do not move the entries of a std::map, so the returned
        // reference stays valid.
        const auto at = m_keys.try_emplace({eq, unit, period});
        if (at.second) at.first->second = detail::equipmentKey(eq, unit, "2025-03-10", period);
        return at.first->second;
    }

    // A unit must be free in all its periods, both from earlier bookings (m_blocked) and from
    // services placed earlier in this branch (`taken`).
    bool freeUnit(const QString &eq, int unit, const QList<int> &periods, const QSet<QString> &taken) {
        for (int p : periods) {
            const QString k = keyOf(eq, unit, p);
            if (m_blocked.contains(k) || taken.contains(k)) return false;
        }
        return true;
    }

    // `startOffset` is where this service sits and `nextOffset` where the next one that adds time
    // begins. They differ for a floating service, which is placed at any offset without moving the
    // others.
    void tryUnits(const QList<int> &order, int k, int nextOffset, int startOffset, int length, std::optional<int> cut,
                  QList<RefPlaced> &placed, QSet<QString> &taken) {
        const auto &s = m_services[order[k]];
        QList<int> periods;
        // 600 is the 10:00 of kTen in minutes of the day. An offset of 30 and a length of 30 give
        // the periods 630 and 645.
        for (int m = 0; m < length; m += 15) periods.append(600 + startOffset + m);
        // The capacity is read without a check, so each equipment a service uses must have one.
        // The generated cases give it one, and a case the planner refuses before searching never
        // gets here.
        for (int u = 0; u < *m_caps.value(*s.equipmentId); ++u) {
            if (!freeUnit(*s.equipmentId, u, periods, taken)) continue;
            // The unit was free in every period: taking them and giving them back after the
            // deeper steps leaves `taken` as it was.
            for (int p : periods) taken.insert(keyOf(*s.equipmentId, u, p));
            placed.append({order[k], startOffset, u, periods, cut});
            fill(order, k + 1, nextOffset, placed, taken);
            placed.removeLast();
            for (int p : periods) taken.remove(keyOf(*s.equipmentId, u, p));
        }
    }

    // Places the service at position k and calls itself for the next one, until all are placed and
    // the plan is scored. `offset` is the end of the time used so far. Each branch removes what it
    // added to `placed`, so the next attempt starts from the same state.
    void fill(const QList<int> &order, int k, int offset, QList<RefPlaced> &placed, QSet<QString> &taken) {
        if (k == order.size()) {
            score(placed, taken);
            return;
        }
        const auto &s = m_services[order[k]];
        // The offset is fixed by the services before it; only the unit is open. If no unit is free
        // for the whole length, this branch ends without a plan.
        if (s.affectsDuration && s.equipmentId) {
            tryUnits(order, k, offset + s.plannedDurationMin, offset, s.plannedDurationMin, std::nullopt, placed,
                     taken);
        } else if (s.affectsDuration) {
            placed.append({order[k], offset, -1, {}, std::nullopt});
            fill(order, k + 1, offset + s.plannedDurationMin, placed, taken);
            placed.removeLast();
        } else if (!s.equipmentId) {
            // A floating service without equipment has nothing to wait for: it is put at 0 and the
            // offset goes on unchanged.
            placed.append({order[k], 0, -1, {}, std::nullopt});
            fill(order, k + 1, offset, placed, taken);
            placed.removeLast();
        } else {
            // A floating service of 45 minutes in a total of 30 is cut to 30 and fits only at
            // offset 0. One of 30 in a total of 60 is tried at 0, 15 and 30.
            const int m = std::min(s.plannedDurationMin, m_total);
            // With a total of 0 there is no time in which to hold the unit. Leaving without a
            // score makes every order fail, which matches the planner's refusal of a lone floating
            // service.
            if (m == 0) return;
            for (int d = 0; d + m <= m_total; d += 15)
                tryUnits(order, k, offset, d, m, m < s.plannedDurationMin ? std::optional<int>(m) : std::nullopt,
                         placed, taken);
        }
    }

    // Measures a complete plan and keeps it if it beats the best so far. Only the quarter hours in
    // which the plan uses an equipment count, not the rest of the reservation.
    void score(const QList<RefPlaced> &placed, const QSet<QString> &taken) {
        RefPlan plan;
        QList<std::pair<QString, int>> pairs;
        for (const auto &p : placed) {
            for (int period : p.periods) {
                const std::pair<QString, int> pair{*m_services[p.service].equipmentId, period};
                // Two services can hold different units of one equipment in the same quarter hour,
                // for instance when a floating one runs beside another. The pair counts once, or
                // its free units would be added twice.
                if (!pairs.contains(pair)) pairs.append(pair);
            }
        }
        for (const auto &[eq, period] : pairs) {
            const int cap = m_caps.value(eq).value_or(0);
            int busy = 0;
            for (int u = 0; u < cap; ++u) {
                const QString k = keyOf(eq, u, period);
                // Earlier bookings and the plan's own units count alike. With a capacity of 2,
                // unit 1 booked and unit 0 taken by the plan, the utilisation is 2 / 2 = 1.0 and
                // nothing is free.
                if (m_blocked.contains(k) || taken.contains(k)) ++busy;
            }
            plan.maxUtil = std::max(plan.maxUtil, cap ? double(busy) / cap : 1.0);
            plan.free += std::max(0, cap - busy);
        }
        // Sums how far each service moved from its given place. Swapping two neighbours gives 1 +
        // 1 = 2.
        for (int k = 0; k < placed.size(); ++k) plan.distance += std::abs(placed[k].service - k);
        // The order key decides only between plans alike in the rest: made only then.
        const int metrics = m_best ? byMetrics(plan, *m_best) : -1;
        if (metrics > 0) return;
        plan.orderKey = orderKeyOf(placed);
        // Only a strictly smaller key replaces the best plan. The key contains no offset, so plans
        // that differ only in where a floating service sits have equal keys, and the one found
        // first stays. Offsets are tried upwards, so with one floating service that is the
        // earliest.
        if (metrics == 0 && !(plan.orderKey < m_best->orderKey)) return;
        plan.placed = placed;
        m_best = plan;
    }

    // Padding to three digits makes the text order follow the index order, so 002 comes before
    // 010. A service without equipment has an empty id and the unit "0-1". For example, service 1
    // on unit 0 of "a" followed by a plain service 0 gives "001:a:000|000::0-1".
    QString orderKeyOf(const QList<RefPlaced> &placed) const {
        QStringList parts;
        for (const auto &p : placed)
            parts << QString::number(p.service).rightJustified(3, '0') + ":" +
                         m_services[p.service].equipmentId.value_or(QString()) + ":" +
                         QString::number(p.unit).rightJustified(3, '0');
        return parts.join('|');
    }

    // Below 0 when `a` is the better plan by utilisation, free capacity and distance from the
    // given order, above 0 when `b` is, 0 when they are alike in all three.
    static int byMetrics(const RefPlan &a, const RefPlan &b) {
        // Utilisations are quotients in floating point, so differences up to 1e-7 count as equal
        // and leave the decision to the next measure.
        if (std::abs(a.maxUtil - b.maxUtil) > 1e-7) return a.maxUtil < b.maxUtil ? -1 : 1;
        if (a.free != b.free) return a.free > b.free ? -1 : 1;
        if (a.distance != b.distance) return a.distance < b.distance ? -1 : 1;
        return 0;
    }

    EquipmentCapacities m_caps;
    // The used keys after blockedKeys, so that they can be looked up with the quarter-hour keys
    // that keyOf makes.
    QSet<QString> m_blocked;
    QList<detail::PlannerService> m_services;
    int m_base = 0;
    int m_total = 0;
    // Shared by all branches of the search and replaced only by score. Empty means that no
    // complete plan was found.
    std::optional<RefPlan> m_best;
    std::map<std::tuple<QString, int, int>, QString> m_keys;
};

}  // namespace

class TestEquipmentPlanner : public QObject {
    Q_OBJECT
private slots:
    void refusalsInCheckOrder_data();
    void refusalsInCheckOrder();
    void readingAndAccepted();
    void serviceWithEquipmentOnTheGrid();
    void reordersWhenTheGivenOrderIsBlocked();
    void floatingService();
    void withoutEquipment();
    void leastLoadedQuarterHourWins();
    void matchesThePlainSearch();
};

// The messages are compared in full, so a change to the planner's wording has to be repeated here.
// The numbers select the cases in refusalsInCheckOrder.
void TestEquipmentPlanner::refusalsInCheckOrder_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("message");
    QTest::newRow("start at 10:05") << 0 << QString::fromUtf8("Početak plana pribora mora biti na 15-minutnoj mreži.");
    QTest::newRow("start with 30 seconds")
        << 1 << QString::fromUtf8("Početak plana pribora mora biti na 15-minutnoj mreži.");
    QTest::newRow("negative base") << 2 << QString::fromUtf8("Neispravno osnovno trajanje rezervacije.");
    QTest::newRow("nine services") << 3
                                   << QString::fromUtf8("Previše usluga za sigurno automatsko raspoređivanje pribora.");
    QTest::newRow("negative duration, first in the list") << 4 << QString::fromUtf8("Neispravno trajanje usluge.");
    QTest::newRow("two equipment, first in the list")
        << 5 << QString::fromUtf8("Jedna usluga može koristiti najviše jednu vrstu pribora.");
    QTest::newRow("equipment without capacity") << 6 << QString::fromUtf8("Nedostaje kapacitet pribora za uslugu.");
    QTest::newRow("equipment, nothing to plan")
        << 7 << QString::fromUtf8("Usluga sa priborom mora imati planirano trajanje.");
    QTest::newRow("equipment no service needs")
        << 8
        << QString::fromUtf8(
               "Nije moguće povezati sav pribor sa konkretnim uslugama. Uredite usluge prije premještanja.");
    QTest::newRow("lone floating service") << 9 << QString::fromUtf8("Nema slobodnog pribora za ovaj termin.");
    QTest::newRow("every unit blocked") << 10 << QString::fromUtf8("Nema slobodnog pribora za ovaj termin.");
}

void TestEquipmentPlanner::refusalsInCheckOrder() {
    QFETCH(int, variant);
    // Each case also breaks the checks that come after it, so only the first one may answer.
    QList<QVariantMap> nine;
    // Breaks three rules at once: too many services, a negative duration, and an equipment "x"
    // that has no capacity.
    for (int i = 0; i < 9; ++i) nine << svc(QString::number(i), -5, "x");
    QVariantMap twoEquipment = svc("two", 30);
    twoEquipment["equipment"] = QVariantMap{{"a", i64(1)}, {"b", i64(2)}};
    EquipmentCapacities caps{{"a", 1}};
    QSet<QString> used;
    QList<QVariantMap> services;
    QDateTime start = kTen;
    int base = 0;
    switch (variant) {
    case 0: start = start.addSecs(300), base = -5, services = nine; break;
    // 10:15:30 has its minute on the grid, so only the seconds can cause the refusal.
    case 1: start = start.addSecs(15 * 60 + 30), base = -5, services = nine; break;
    case 2: base = -5, services = nine; break;
    case 3: services = nine; break;
    // This case and the next hold the same two broken services in opposite order, and the message
    // follows the first one. The services are therefore checked one after the other, not one rule
    // at a time across the list.
    case 4: services = {svc("neg", -10), twoEquipment}; break;
    case 5: services = {twoEquipment, svc("neg", -10)}; break;
    case 6: services = {svc("s", 30, "missing"), svc("z", 0, "a")}; break;
    // The spare equipment "b" is a mistake too, but one that is reported only after the services
    // themselves have been checked.
    case 7: services = {svc("z", 0, "a")}, caps = {{"a", 1}, {"b", 2}}; break;
    case 8: services = {svc("s", 30, "a")}, caps = {{"a", 2}, {"b", 1}}; break;
    // A service that does not add time leaves the reservation at 0 minutes, so its unit has no
    // place even though it is free.
    case 9: services = {svc("f", 30, "a", false)}; break;
    case 10:
        services = {svc("s", 15, "a")};
        used = {key("a_0", "10:05"), "e1|2025-03-10|10:00"};  // projected onto 10:00; employee keys ignored
        break;
    }
    QTEST(failureOf(caps, used, services, start, base), "message");
}

void TestEquipmentPlanner::readingAndAccepted() {
    // Milliseconds do not count against the grid; a base of 1 minute plans 15.
    QDateTime start = kTen.addSecs(15 * 60).addMSecs(250);
    // The base of 1 is planned as 15 and the 20 minutes as 30, together 45, and the service begins
    // after the base.
    EquipmentPlanV2Result r = buildEquipmentPlanV2({}, {}, {svc("s", 20)}, start, 1);
    QCOMPARE(r.durationMin, 45);
    QCOMPARE(entryAt(r, 0).value("startOffsetMin").toLongLong(), 15);

    // {"a": 0} is no equipment; a blank id in the list and the same id alone are one equipment.
    QVariantMap zero = svc("z", 30);
    zero["equipment"] = QVariantMap{{"a", i64(0)}};
    QVariantMap listed = svc("l", 30, "a");
    listed["equipmentIds"] = QVariantList{"a", " "};
    QVariantMap text = svc("t", 0);
    text["durationMin"] = "45";
    // The equipment "b" has capacity 0 and no service needs it, which is accepted; with capacity 1
    // it would be refused, as in variant 8. The length is 30 + 30 + 45 = 105, with the duration
    // given as text counted like a number.
    r = buildEquipmentPlanV2({{"a", 1}, {"b", 0}}, {}, {zero, listed, text}, kTen);
    QVERIFY(!entryAt(r, 0).contains("equipmentId"));
    QCOMPARE(entryAt(r, 1).value("equipmentId").toString(), QStringLiteral("a"));
    QCOMPARE(entryAt(r, 2).value("actualDurationMin").toLongLong(), 45);
    QCOMPARE(r.durationMin, 105);
}

void TestEquipmentPlanner::serviceWithEquipmentOnTheGrid() {
    const EquipmentPlanV2Result r = buildEquipmentPlanV2({{"a", 1}}, {}, {svc("s", 20, "a")}, kTen);
    // The 20 minutes are planned as 30. The actual end stays at 20, while the planned end at 30
    // decides which quarter hours are locked: 10:00 and 10:15.
    const QVariantMap expected{
        {"serviceId", "s"},
        {"serviceNameSnapshot", "Usluga s"},
        {"orderIndex", i64(0)},
        {"originalIndex", i64(0)},
        {"startOffsetMin", i64(0)},
        {"actualEndOffsetMin", i64(20)},
        {"endOffsetMin", i64(30)},
        {"actualDurationMin", i64(20)},
        {"plannedDurationMin", i64(30)},
        {"equipmentId", "a"},
        {"equipmentUnitIndex", i64(0)},
        {"lockedPeriods", QVariantList{"10:00", "10:15"}},
        {"equipmentKeys", QVariantList{key("a_0", "10:00"), key("a_0", "10:15")}},
    };
    QVERIFY2(docs::identicalMaps(entryAt(r, 0), expected), qPrintable(QVariant(entryAt(r, 0)).toString()));
    QCOMPARE(r.durationMin, 30);
    QCOMPARE(r.keys, (QStringList{key("a_0", "10:00"), key("a_0", "10:15")}));
    // The service comes back with its own 20 minutes; the rounding appears only in the plan entry.
    QVERIFY(docs::identicalValues(r.services.value(0), svc("s", 20, "a")));

    // Two services on one unit run one after the other.
    const EquipmentPlanV2Result two =
        buildEquipmentPlanV2({{"a", 1}}, {}, {svc("x", 30, "a"), svc("y", 30, "a")}, kTen);
    QCOMPARE(entryAt(two, 1).value("startOffsetMin").toLongLong(), 30);
    QCOMPARE(entryAt(two, 1).value("equipmentUnitIndex").toLongLong(), 0);
    QCOMPARE(two.durationMin, 60);
}

void TestEquipmentPlanner::reordersWhenTheGivenOrderIsBlocked() {
    // The only unit of "a" is taken until 10:30, so x cannot go first. With y first, x starts at
    // offset 30, just when its unit becomes free.
    const QSet<QString> used{key("a_0", "10:00"), key("a_0", "10:15")};
    const EquipmentPlanV2Result r =
        buildEquipmentPlanV2({{"a", 1}, {"b", 1}}, used, {svc("x", 30, "a"), svc("y", 30, "b")}, kTen);
    QCOMPARE(entryAt(r, 0).value("serviceId").toString(), QStringLiteral("y"));
    QCOMPARE(entryAt(r, 0).value("orderIndex").toLongLong(), 0);
    QCOMPARE(entryAt(r, 0).value("originalIndex").toLongLong(), 1);
    QCOMPARE(entryAt(r, 1).value("startOffsetMin").toLongLong(), 30);
    // The returned services follow the planned order, like the plan entries. originalIndex leads
    // back to the list as given.
    QCOMPARE(r.services.value(0).toMap().value("id").toString(), QStringLiteral("y"));
    // The keys are not in the order of the plan: "a" comes before "b" although y with "b" runs
    // first.
    QCOMPARE(r.keys, (QStringList{key("a_0", "10:30"), key("a_0", "10:45"), key("b_0", "10:00"), key("b_0", "10:15")}));
    QCOMPARE(r.equipmentPlanExplanation.value("originalOrderDistance").toLongLong(), 2);
}

void TestEquipmentPlanner::floatingService() {
    // Placed where its unit is free: 15 minutes in.
    EquipmentPlanV2Result r =
        buildEquipmentPlanV2({{"a", 1}}, {key("a_0", "10:00")}, {svc("f", 30, "a", false), svc("long", 60)}, kTen);
    // Only "long" adds time, so the total is 60 and the offsets 0, 15 and 30 are possible. 10:00
    // is booked. At 15 and at 30 the single unit is equally loaded, and the earlier offset is
    // expected.
    QVariantMap floating = entryAt(r, 0);
    QCOMPARE(floating.value("startOffsetMin").toLongLong(), 15);
    QCOMPARE(floating.value("lockedPeriods").toList(), (QVariantList{"10:15", "10:30"}));
    QCOMPARE(r.durationMin, 60);

    // Longer than the reservation: cut to it.
    r = buildEquipmentPlanV2({{"a", 1}}, {}, {svc("f", 45, "a", false), svc("short", 30)}, kTen);
    // 45 minutes do not fit into the 30 of "short". The cut applies to the actual duration as well
    // as the planned one, so the entry never runs past the reservation.
    floating = entryAt(r, 0);
    QCOMPARE(floating.value("startOffsetMin").toLongLong(), 0);
    QCOMPARE(floating.value("plannedDurationMin").toLongLong(), 30);
    QCOMPARE(floating.value("actualDurationMin").toLongLong(), 30);
    QCOMPARE(floating.value("endOffsetMin").toLongLong(), 30);
    QCOMPARE(r.durationMin, 30);
}

void TestEquipmentPlanner::withoutEquipment() {
    const QList<QVariantMap> services{svc("a", 30), svc("b", 20, {}, false), svc("c", 10)};
    // The base of 20 counts as 30. Service a takes 30 minutes after it, c begins at 60 and its 10
    // minutes count as 15, which gives 75. Service b adds nothing.
    const EquipmentPlanV2Result r = buildEquipmentPlanV2({}, {}, services, kTen, 20);
    for (int k = 0; k < 3; ++k) {
        const QVariantMap e = entryAt(r, k);
        QCOMPARE(e.value("originalIndex").toLongLong(), k);
        for (const char *absent : {"equipmentId", "equipmentUnitIndex", "lockedPeriods", "equipmentKeys"})
            QVERIFY(!e.contains(absent));
    }
    QCOMPARE(entryAt(r, 0).value("startOffsetMin").toLongLong(), 30);  // after the rounded base
    QCOMPARE(entryAt(r, 1).value("startOffsetMin").toLongLong(), 0);   // adds no time
    QCOMPARE(entryAt(r, 2).value("startOffsetMin").toLongLong(), 60);
    QCOMPARE(r.durationMin, 75);
    QVERIFY(r.keys.isEmpty());
    // Without equipment no quarter hour is measured, so utilisation and free capacity stay at 0.
    const QVariantMap explanation{{"strategy", "minMaxUtilization_thenMaxFreeCapacity_thenStableOrder"},
                                  {"maxUtilization", 0.0},
                                  {"totalFreeCapacity", i64(0)},
                                  {"originalOrderDistance", i64(0)},
                                  {"equipmentPeriodMin", i64(15)}};
    QVERIFY(docs::identicalMaps(r.equipmentPlanExplanation, explanation));
}

void TestEquipmentPlanner::leastLoadedQuarterHourWins() {
    // Unit 1 is taken at 10:00: in the given order the quarter hour 10:00 would have both
    // units busy; starting with the service without equipment leaves at most one of two busy.
    const EquipmentPlanV2Result r =
        buildEquipmentPlanV2({{"a", 2}}, {key("a_1", "10:00")}, {svc("eq", 15, "a"), svc("plain", 15)}, kTen);
    // In the given order the figures are 2 / 2 = 1.0 with nothing free. Swapped, they are 1 / 2 =
    // 0.5 with one unit free. The swap costs a distance of 2, but distance is compared only when
    // the load and the free capacity are equal.
    QCOMPARE(entryAt(r, 0).value("serviceId").toString(), QStringLiteral("plain"));
    QCOMPARE(entryAt(r, 1).value("lockedPeriods").toList(), (QVariantList{"10:15"}));
    QCOMPARE(r.equipmentPlanExplanation.value("maxUtilization").toDouble(), 0.5);
    QCOMPARE(r.equipmentPlanExplanation.value("totalFreeCapacity").toLongLong(), 1);
}

void TestEquipmentPlanner::matchesThePlainSearch() {
    // The fixed seed repeats the same cases on every run, so a round number in a failure can be
    // looked up again.
    QRandomGenerator rng(20250310);
    const QList<int> durations{0, 10, 15, 20, 30, 45};
    const QStringList equipment{"", "a", "b"};
    const QStringList times{"10:00", "10:15", "10:20", "10:30", "10:45", "11:00", "11:15", "11:40", "12:00"};
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        // The first 300 rounds have up to four services, the rest up to five. The plain search
        // tries every order, 120 for five services, before units and offsets multiply that.
        const int n = 1 + int(rng.bounded(round < 300 ? 4 : 5));
        QList<QVariantMap> services;
        for (int i = 0; i < n; ++i) {
            const QString eq = equipment[rng.bounded(3)];
            // Equipment needs minutes to plan: 0 only for services without.
            const int minutes =
                durations[(eq.isEmpty() ? 0 : 1) + rng.bounded(durations.size() - (eq.isEmpty() ? 0 : 1))];
            services << svc(QString("s%1").arg(i), minutes, eq, rng.bounded(10) < 7);
        }
        EquipmentCapacities caps;
        // Only equipment that some service uses gets a capacity, because the planner refuses the
        // rest. One or two units let some cases collide and others not.
        for (const auto &m : services) {
            const QString eq = m.value("equipmentId").toString();
            if (!eq.isEmpty() && !caps.contains(eq)) caps.insert(eq, 1 + int(rng.bounded(2)));
        }
        QSet<QString> used;
        // Up to four bookings, some off the grid such as 10:20 and 11:40. A key may name unit 1 of
        // an equipment that has only one unit; the plain search looks only at units below the
        // capacity.
        for (int k = int(rng.bounded(5)); k > 0; --k)
            used << key(QString("%1_%2").arg(rng.bounded(2) ? "a" : "b").arg(rng.bounded(2)),
                        times[rng.bounded(times.size())]);
        const int base = QList<int>{0, 0, 10, 15, 30}[rng.bounded(5)];
        const QString tag = QString("round %1").arg(round);

        const QString failure = failureOf(caps, used, services, kTen, base);
        // These are parts of the messages for spare equipment, for equipment without planned time
        // and for a bad duration. The plain search does not model such refusals, so the round is
        // skipped.
        if (failure.contains("povezati") || failure.contains("planirano") || failure.contains("trajanje usluge"))
            continue;  // refused before any search
        ReferencePlanner reference(caps, used, services, base);
        const auto best = reference.best();
        // Where the plain search finds nothing, the planner has to refuse too, and with the
        // message for no free equipment.
        if (!best) {
            QCOMPARE(failure, QString::fromUtf8("Nema slobodnog pribora za ovaj termin."));
            continue;
        }
        QVERIFY2(failure.isEmpty(), qPrintable(tag + ": " + failure));
        // The call inside failureOf gave only the message, so the plan is made a second time for
        // its contents.
        const EquipmentPlanV2Result r = buildEquipmentPlanV2(caps, used, services, kTen, base);
        ++compared;
        QCOMPARE(r.durationMin, reference.total());
        QCOMPARE(r.equipmentPlanExplanation.value("maxUtilization").toDouble(), best->maxUtil);
        QCOMPARE(r.equipmentPlanExplanation.value("totalFreeCapacity").toLongLong(), qint64(best->free));
        QCOMPARE(r.equipmentPlanExplanation.value("originalOrderDistance").toLongLong(), qint64(best->distance));
        QCOMPARE(r.equipmentPlan.size(), best->placed.size());
        // Equal scores are not enough: service, offset and unit must agree at each position, so
        // ties have to be settled in the same way too.
        for (int k = 0; k < best->placed.size(); ++k) {
            const QVariantMap e = entryAt(r, k);
            const RefPlaced &p = best->placed[k];
            QVERIFY2(e.value("originalIndex").toInt() == p.service, qPrintable(tag));
            QVERIFY2(e.value("startOffsetMin").toInt() == p.offset, qPrintable(tag));
            QVERIFY2(e.value("equipmentUnitIndex", -1).toInt() == p.unit, qPrintable(tag));
            // Checked only for a shortened floating service, where the planned length differs from
            // the service's own.
            if (p.cut) QVERIFY2(e.value("plannedDurationMin").toInt() == *p.cut, qPrintable(tag));
        }
    }
    qInfo("%d generated cases planned alike", compared);
    QVERIFY(compared > 200);  // the generator keeps producing plannable cases
}

ZD_REGISTER_TEST(TestEquipmentPlanner)
#include "tst_equipment_planner.moc"
