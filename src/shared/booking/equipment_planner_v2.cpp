#include "shared/booking/equipment_planner_v2.h"

#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/used_slot_keys.h"

#include <QtCore/QTime>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <vector>

namespace booking {

namespace {

constexpr double kEpsilon = 1e-7;
constexpr int kPeriod = 15;
constexpr int kMaxServices = 8;

base::AppError planError(const char *utf8) { return base::AppError::stateError(QString::fromUtf8(utf8)); }

QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }

// A number truncated to an integer, or a text holding an integer.
std::optional<qint64> wholeNumber(const QVariant &v) {
    if (const auto n = base::truncatedNumber(v)) return n;
    if (base::isText(v)) return base::parseIntegerText(v.toString());
    return std::nullopt;
}

int roundUpToPeriod(int minutes) { return minutes < 1 ? 0 : (minutes + kPeriod - 1) / kPeriod * kPeriod; }

// The ids of every equipment a service map names, in the order they are met.
QStringList equipmentIdsOf(const QVariantMap &map) {
    QStringList ids;
    const auto add = [&ids](const QString &id) {
        if (!ids.contains(id)) ids.append(id);
    };
    const QVariant requirements =
        base::firstNonNull(map, {"equipment", "equipmentRequirements", "pribor", "resources"});
    if (const auto m = base::asMap(requirements)) {
        for (auto it = m->cbegin(); it != m->cend(); ++it) {
            const auto units = wholeNumber(it.value());
            if (units && *units > 0) add(it.key().trimmed());
        }
    }
    const QVariant listed = base::firstNonNull(map, {"equipmentIds", "priborIds", "resourceIds"});
    if (const auto list = base::asList(listed)) {
        for (const QVariant &element : *list) {
            const QString id = base::textForm(element).trimmed();
            if (!id.isEmpty()) add(id);
        }
    }
    const QString single = base::textForm(map.value(QStringLiteral("equipmentId"))).trimmed();
    if (!single.isEmpty()) add(single);
    return ids;
}

QString padded3(int n) { return QString::number(n).rightJustified(3, QLatin1Char('0')); }

QString orderKeyPart(const detail::PlannerService &s, std::optional<int> unit) {
    return padded3(s.originalIndex) + QLatin1Char(':') + s.equipmentId.value_or(QString()) + QLatin1Char(':') +
           padded3(unit.value_or(-1));
}

// The exhaustive search over orders, units and floating offsets, with savings that keep its
// result exactly:
//   - orders that share a prefix share the work of placing it;
//   - a floating service's place in the order is chosen with the others, its offset and unit
//     once every service that lengthens the reservation is placed (they do not move it);
//   - a branch is left when no completion of it can beat the best plan so far. The busiest
//     quarter hour only gets busier; each unplaced service with equipment must still take one
//     of the places left to it (at its least loaded one) and adds at most the free units of the
//     untouched quarter hours there (at its best one), and never more than the freest untouched
//     quarter hours of its equipment; the distance from the given order is at least that of
//     the closest completion.
// Plans equal on every score are the same order with the same units and differ only in the
// floating offsets; those are still met in the order an order-by-order enumeration meets them
// (offsets and units from 0 up), so the first found still wins.
class PlanSearch {
public:
    struct Step {
        int service = 0;
        int startOffset = 0;
        int unit = -1;
        int firstPeriod = 0;  // index into the span
        int periodCount = 0;
        std::optional<int> plannedOverride;
        bool pending = false;  // a floating service whose offset and unit are not chosen yet
    };

    PlanSearch(const QList<detail::PlannerService> &services, const EquipmentCapacities &capacities,
               const QSet<QString> &blocked, const QString &dateYmd, int startMinute, int base, int total)
        : m_services(services),
          m_n(static_cast<int>(services.size())),
          m_dateYmd(dateYmd),
          m_startMinute(startMinute),
          m_base(base),
          m_total(total),
          m_periods(total / kPeriod) {
        for (const auto &s : m_services) {
            int e = -1;
            if (s.equipmentId) {
                e = static_cast<int>(m_equipment.indexOf(*s.equipmentId));
                if (e < 0) {
                    e = static_cast<int>(m_equipment.size());
                    m_equipment.append(*s.equipmentId);
                    m_capacity.push_back(capacities.value(*s.equipmentId).value_or(0));
                }
            }
            m_serviceEquipment.push_back(e);
            m_serviceLength.push_back(s.affectsDuration ? s.plannedDurationMin
                                                        : std::min(s.plannedDurationMin, m_total));
        }
        const int eqCount = static_cast<int>(m_equipment.size());
        for (int e = 0; e < eqCount; ++e) {
            m_unitBase.push_back(static_cast<int>(m_blocked.size()));
            m_blocked.resize(m_blocked.size() + static_cast<size_t>(m_capacity[e]) * m_periods, 0);
        }
        m_taken.assign(m_blocked.size(), 0);
        markBlocked(blocked);
        m_busy.assign(static_cast<size_t>(eqCount) * m_periods, 0);
        m_blockedCount.assign(static_cast<size_t>(eqCount) * m_periods, 0);
        for (int e = 0; e < eqCount; ++e) {
            m_valueBase.push_back(static_cast<int>(m_untouchedByValue.size()));
            m_untouchedByValue.resize(m_untouchedByValue.size() + m_capacity[e] + 1, 0);
            for (int j = 0; j < m_periods; ++j) {
                int b = 0;
                for (int u = 0; u < m_capacity[e]; ++u) b += m_blocked[cell(e, u, j)];
                m_blockedCount[pair(e, j)] = b;
                ++m_untouchedByValue[m_valueBase[e] + m_capacity[e] - b];
            }
        }
        m_remainingIncidences.assign(eqCount, 0);
        m_sharedWithFloating.assign(eqCount, false);
        for (int i = 0; i < m_n; ++i) {
            if (m_serviceEquipment[i] < 0) continue;
            if (!m_services[i].affectsDuration) m_sharedWithFloating[m_serviceEquipment[i]] = true;
            m_remainingIncidences[m_serviceEquipment[i]] += m_serviceLength[i] / kPeriod;
            m_incidences += m_serviceLength[i] / kPeriod;
        }
        prepareDistances();
        prepareStarts();
    }

    bool run() {
        place(0, (1u << m_n) - 1, 0, m_base, 0.0, 0, 0);
        return m_hasBest;
    }

    const QList<Step> &bestSteps() const { return m_bestSteps; }
    const detail::CandidatePlan &bestScore() const { return m_best; }

private:
    size_t cell(int e, int u, int j) const {
        return static_cast<size_t>(m_unitBase[e]) + static_cast<size_t>(u) * m_periods + j;
    }
    size_t pair(int e, int j) const { return static_cast<size_t>(e) * m_periods + j; }

    // The least distance from the given order of any completion, per set of unplaced services.
    void prepareDistances() {
        m_minDistance.assign(size_t{1} << m_n, 0);
        for (unsigned mask = 0; mask < (1u << m_n); ++mask) {
            int position = m_n - std::popcount(mask);
            int sum = 0;
            for (int i = 0; i < m_n; ++i) {
                if (mask & (1u << i)) sum += std::abs(i - position++);
            }
            m_minDistance[mask] = sum;
        }
    }

    // Where an unplaced service that lengthens the reservation can still start: the services
    // placed so far fill the reservation up to the offset, so it starts there plus the lengths
    // of some of the other unplaced ones.
    void prepareStarts() {
        unsigned lengthening = 0;
        for (int i = 0; i < m_n; ++i) {
            if (m_services[i].affectsDuration) lengthening |= 1u << i;
        }
        m_starts.resize((size_t{1} << m_n) * m_n);
        for (unsigned mask = 1; mask < (1u << m_n); ++mask) {
            int after = 0;
            for (int i = 0; i < m_n; ++i) {
                if (mask & lengthening & (1u << i)) after += m_serviceLength[i];
            }
            for (int i = 0; i < m_n; ++i) {
                if (!(mask & lengthening & (1u << i)) || m_serviceEquipment[i] < 0) continue;
                const unsigned others = mask & lengthening & ~(1u << i);
                std::set<int> starts;
                for (unsigned sub = others;; sub = (sub - 1) & others) {
                    int start = m_total - after;
                    for (int k = 0; k < m_n; ++k) {
                        if (sub & (1u << k)) start += m_serviceLength[k];
                    }
                    starts.insert(start / kPeriod);
                    if (sub == 0) break;
                }
                m_starts[mask * m_n + i] = QList<int>(starts.cbegin(), starts.cend());
            }
        }
        m_floatingStarts.resize(m_n);
        for (int i = 0; i < m_n; ++i) {
            if (m_services[i].affectsDuration || m_serviceEquipment[i] < 0) continue;
            for (int j = 0; j <= (m_total - m_serviceLength[i]) / kPeriod; ++j) m_floatingStarts[i].append(j);
        }
    }

    // Only the quarter hours of the reservation's span can be touched; a blocked key is the
    // unit's key for one of them when its owner, day and time are exactly those.
    void markBlocked(const QSet<QString> &blocked) {
        for (const QString &key : blocked) {
            const auto parsed = parseUsedSlotKey(key);
            if (!parsed || parsed->day != m_dateYmd) continue;
            const int delta = parsed->minute - m_startMinute;
            if (delta < 0 || delta % kPeriod != 0 || delta / kPeriod >= m_periods) continue;
            for (int e = 0; e < m_equipment.size(); ++e) {
                const QString prefix = QStringLiteral("res_") + m_equipment[e] + QLatin1Char('_');
                if (!parsed->owner.startsWith(prefix)) continue;
                const QString rest = parsed->owner.mid(prefix.size());
                bool ok = false;
                const int unit = rest.toInt(&ok);
                if (ok && unit >= 0 && unit < m_capacity[e] && QString::number(unit) == rest)
                    m_blocked[cell(e, unit, delta / kPeriod)] = 1;
            }
        }
    }

    bool unitFree(int e, int u, int first, int count) const {
        for (int j = first; j < first + count; ++j) {
            const size_t c = cell(e, u, j);
            if (m_blocked[c] || m_taken[c]) return false;
        }
        return true;
    }

    // Takes the unit, updating the busiest utilisation and the free units of touched periods.
    void take(int e, int u, int first, int count, double &maxUtil, int &touchedFree) {
        for (int j = first; j < first + count; ++j) {
            m_taken[cell(e, u, j)] = 1;
            const size_t p = pair(e, j);
            if (m_busy[p]++ == 0) {
                touchedFree += m_capacity[e] - m_blockedCount[p];
                --m_untouchedByValue[m_valueBase[e] + m_capacity[e] - m_blockedCount[p]];
            }
            maxUtil = std::max(maxUtil, static_cast<double>(m_blockedCount[p] + m_busy[p]) / m_capacity[e]);
        }
        m_remainingIncidences[e] -= count;
    }

    void release(int e, int u, int first, int count) {
        for (int j = first; j < first + count; ++j) {
            m_taken[cell(e, u, j)] = 0;
            const size_t p = pair(e, j);
            if (--m_busy[p] == 0) ++m_untouchedByValue[m_valueBase[e] + m_capacity[e] - m_blockedCount[p]];
        }
        m_remainingIncidences[e] += count;
    }

    // The most free units the unplaced services of `e` can add: each of their quarter hours
    // touches at most one new period, the freest untouched ones first.
    int freestUntouched(int e) const {
        int left = m_remainingIncidences[e];
        int sum = 0;
        for (int v = m_capacity[e]; v > 0 && left > 0; --v) {
            const int take = std::min(left, m_untouchedByValue[m_valueBase[e] + v]);
            sum += take * v;
            left -= take;
        }
        return sum;
    }

    struct Outlook {
        bool feasible = true;
        double leastUtilization = 0.0;
        int mostNewFree = 0;
    };
    // Each unplaced service with equipment judged alone over the places still open to it.
    Outlook outlook(unsigned unplaced) const {
        Outlook o;
        for (int i = 0; i < m_n; ++i) {
            const int e = m_serviceEquipment[i];
            if (!(unplaced & (1u << i)) || e < 0) continue;
            const int count = m_serviceLength[i] / kPeriod;
            const QList<int> &starts =
                m_services[i].affectsDuration ? m_starts[unplaced * m_n + i] : m_floatingStarts[i];
            double leastUtil = 2.0;
            int mostFree = 0;
            for (int j : starts) {
                bool fits = false;
                for (int u = 0; u < m_capacity[e] && !fits; ++u) fits = unitFree(e, u, j, count);
                if (!fits) continue;
                double util = 0.0;
                int free = 0;
                for (int k = j; k < j + count; ++k) {
                    const size_t p = pair(e, k);
                    util = std::max(util, static_cast<double>(m_blockedCount[p] + m_busy[p] + 1) / m_capacity[e]);
                    if (m_busy[p] == 0) free += m_capacity[e] - m_blockedCount[p];
                }
                leastUtil = std::min(leastUtil, util);
                mostFree = std::max(mostFree, free);
            }
            if (leastUtil > 1.0) return {false, 0.0, 0};  // no place left with a free unit
            o.leastUtilization = std::max(o.leastUtilization, leastUtil);
            o.mostNewFree += mostFree;
        }
        return o;
    }

    // The order key of the steps up to the first one whose unit is still open.
    QString orderKeyOf(const QList<Step> &steps, qsizetype count) const {
        QString key;
        for (qsizetype k = 0; k < count && !steps[k].pending; ++k) {
            if (k) key += QLatin1Char('|');
            const Step &s = steps[k];
            key += orderKeyPart(m_services[s.service], s.unit >= 0 ? std::optional<int>(s.unit) : std::nullopt);
        }
        return key;
    }

    bool mayBeatBest(double maxUtil, int touchedFree, int distanceBound, unsigned unplaced) const {
        const Outlook ahead = outlook(unplaced);
        if (!ahead.feasible) return false;
        if (!m_hasBest) return true;
        const double utilBound = std::max(maxUtil, ahead.leastUtilization);
        if (utilBound < m_best.maxUtilization - kEpsilon) return true;
        if (utilBound > m_best.maxUtilization + kEpsilon) return false;
        int freestNew = 0;
        for (int e = 0; e < m_equipment.size(); ++e) freestNew += freestUntouched(e);
        const int freeBound = touchedFree - m_incidences + std::min(freestNew, ahead.mostNewFree);
        if (freeBound != m_best.totalFreeCapacity) return freeBound > m_best.totalFreeCapacity;
        if (distanceBound != m_best.originalOrderDistance) return distanceBound < m_best.originalOrderDistance;
        // Equal so far: the order key decides, and a prefix that already sorts later loses.
        const QString mine = orderKeyOf(m_stack, m_stack.size());
        const QString best = orderKeyOf(m_bestSteps, m_stack.size());
        const qsizetype n = std::min(mine.size(), best.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (mine[i] != best[i]) return mine[i] < best[i];
        }
        return true;
    }

    void leaf(double maxUtil, int touchedFree, int distance) {
        detail::CandidatePlan candidate;
        candidate.maxUtilization = maxUtil;
        candidate.totalFreeCapacity = touchedFree - m_incidences;
        candidate.originalOrderDistance = distance;
        candidate.orderKey = orderKeyOf(m_stack, m_stack.size());
        if (m_hasBest && !candidate.isBetterThan(m_best)) return;
        m_best = candidate;
        m_bestSteps = m_stack;
        m_hasBest = true;
    }

    // Fills the order: the next position takes each unplaced service in turn.
    void place(int position, unsigned remaining, unsigned pending, int offset, double maxUtil, int touchedFree,
               int distance) {
        if (!mayBeatBest(maxUtil, touchedFree, distance + m_minDistance[remaining], remaining | pending)) return;
        if (remaining == 0) {
            placeFloating(0, pending, maxUtil, touchedFree, distance);
            return;
        }
        for (int i = 0; i < m_n; ++i) {
            const unsigned bit = 1u << i;
            if (!(remaining & bit)) continue;
            const auto &service = m_services[i];
            const int e = m_serviceEquipment[i];
            const int length = m_serviceLength[i];
            const int nextDistance = distance + std::abs(i - position);
            if (!service.affectsDuration && e >= 0) {
                if (length == 0) continue;  // nothing to hold: no plan with it
                m_stack.append({i, 0, -1, 0, 0, std::nullopt, true});
                place(position + 1, remaining & ~bit, pending | bit, offset, maxUtil, touchedFree, nextDistance);
                m_stack.removeLast();
                continue;
            }
            if (e < 0) {
                m_stack.append({i, service.affectsDuration ? offset : 0, -1, 0, 0, std::nullopt, false});
                place(position + 1, remaining & ~bit, pending, service.affectsDuration ? offset + length : offset,
                      maxUtil, touchedFree, nextDistance);
                m_stack.removeLast();
                continue;
            }
            // Without a floating service on the same equipment nothing else overlaps this one's
            // unit, and every unit scores alike: the lowest free one wins on the order key.
            const int first = offset / kPeriod;
            const int count = length / kPeriod;
            for (int u = 0; u < m_capacity[e]; ++u) {
                if (!unitFree(e, u, first, count)) continue;
                double util = maxUtil;
                int free = touchedFree;
                take(e, u, first, count, util, free);
                m_stack.append({i, offset, u, first, count, std::nullopt, false});
                place(position + 1, remaining & ~bit, pending, offset + length, util, free, nextDistance);
                m_stack.removeLast();
                release(e, u, first, count);
                if (!m_sharedWithFloating[e]) break;
            }
        }
    }

    // The floating services, in their order positions: each offset from 0 up, each free unit.
    void placeFloating(qsizetype from, unsigned pending, double maxUtil, int touchedFree, int distance) {
        qsizetype k = from;
        while (k < m_stack.size() && !m_stack[k].pending) ++k;
        if (k == m_stack.size()) {
            leaf(maxUtil, touchedFree, distance);
            return;
        }
        const int i = m_stack[k].service;
        const int e = m_serviceEquipment[i];
        const int length = m_serviceLength[i];
        const int count = length / kPeriod;
        const unsigned later = pending & ~(1u << i);
        const std::optional<int> cut =
            length < m_services[i].plannedDurationMin ? std::optional<int>(length) : std::nullopt;
        for (int d = 0; d + length <= m_total; d += kPeriod) {
            const int first = d / kPeriod;
            for (int u = 0; u < m_capacity[e]; ++u) {
                if (!unitFree(e, u, first, count)) continue;
                double util = maxUtil;
                int free = touchedFree;
                take(e, u, first, count, util, free);
                m_stack[k] = {i, d, u, first, count, cut, false};
                if (mayBeatBest(util, free, distance, later)) placeFloating(k + 1, later, util, free, distance);
                m_stack[k] = {i, 0, -1, 0, 0, std::nullopt, true};
                release(e, u, first, count);
            }
        }
    }

    const QList<detail::PlannerService> &m_services;
    const int m_n;
    const QString m_dateYmd;
    const int m_startMinute;
    const int m_base;
    const int m_total;
    const int m_periods;

    QStringList m_equipment;                   // distinct equipment of the services
    std::vector<int> m_capacity;               // per equipment
    std::vector<int> m_serviceEquipment;       // per service: equipment index or -1
    std::vector<int> m_serviceLength;          // per service: minutes placed
    std::vector<int> m_unitBase;               // per equipment: its first cell
    std::vector<char> m_blocked;               // [equipment][unit][period]
    std::vector<char> m_taken;                 // the same cells, taken by the plan
    std::vector<int> m_busy;                   // [equipment][period]: units the plan takes
    std::vector<int> m_blockedCount;           // [equipment][period]: units blocked
    std::vector<int> m_valueBase;              // per equipment: its first entry of m_untouchedByValue
    std::vector<int> m_untouchedByValue;       // [equipment][free units]: untouched periods with so many
    std::vector<int> m_remainingIncidences;    // per equipment: periods still to place
    std::vector<bool> m_sharedWithFloating;    // per equipment: a floating service needs it too
    std::vector<int> m_minDistance;            // per set of unplaced services
    std::vector<QList<int>> m_starts;          // [unplaced set][service]: its possible first periods
    std::vector<QList<int>> m_floatingStarts;  // per floating service: every first period
    int m_incidences = 0;

    QList<Step> m_stack;
    bool m_hasBest = false;
    detail::CandidatePlan m_best;
    QList<Step> m_bestSteps;
};

}  // namespace

namespace detail {

PlannerService PlannerService::fromMap(const EquipmentCapacities &capacities, const QVariantMap &map, int index) {
    PlannerService s;
    s.originalIndex = index;
    s.source = map;
    s.durationMin = static_cast<int>(wholeNumber(map.value(QStringLiteral("durationMin"))).value_or(0));
    s.affectsDuration = !base::isFalse(map.value(QStringLiteral("affectsDuration")));
    if (s.durationMin < 0) throw planError("Neispravno trajanje usluge.");
    const QStringList ids = equipmentIdsOf(map);
    if (ids.size() > 1) throw planError("Jedna usluga može koristiti najviše jednu vrstu pribora.");
    if (!ids.isEmpty()) s.equipmentId = ids.first();
    if (s.equipmentId && capacities.value(*s.equipmentId).value_or(0) < 1)
        throw planError("Nedostaje kapacitet pribora za uslugu.");
    s.plannedDurationMin = roundUpToPeriod(s.durationMin);
    if (s.equipmentId && s.plannedDurationMin <= 0)
        throw planError("Usluga sa priborom mora imati planirano trajanje.");
    return s;
}

QVariantMap PlannedService::toMap(int orderIndex) const {
    const int planned = plannedDurationOverride.value_or(service.plannedDurationMin);
    const int actual =
        plannedDurationOverride ? std::min(service.durationMin, *plannedDurationOverride) : service.durationMin;
    QVariantMap out{
        {QStringLiteral("serviceId"), base::textForm(base::firstNonNull(service.source, {"id", "serviceId"}))},
        {QStringLiteral("serviceNameSnapshot"), base::textForm(service.source.value(QStringLiteral("name")))},
        {QStringLiteral("orderIndex"), integer(orderIndex)},
        {QStringLiteral("originalIndex"), integer(service.originalIndex)},
        {QStringLiteral("startOffsetMin"), integer(startOffset)},
        {QStringLiteral("actualEndOffsetMin"), integer(startOffset + actual)},
        {QStringLiteral("endOffsetMin"), integer(startOffset + planned)},
        {QStringLiteral("actualDurationMin"), integer(actual)},
        {QStringLiteral("plannedDurationMin"), integer(planned)},
    };
    if (service.equipmentId) out.insert(QStringLiteral("equipmentId"), *service.equipmentId);
    if (equipmentUnitIndex) out.insert(QStringLiteral("equipmentUnitIndex"), integer(*equipmentUnitIndex));
    if (!lockedPeriods.isEmpty()) {
        QVariantList labels;
        for (int p : lockedPeriods) labels.append(label(p));
        out.insert(QStringLiteral("lockedPeriods"), labels);
    }
    if (!equipmentKeys.isEmpty()) {
        QVariantList keys;
        for (const QString &k : equipmentKeys) keys.append(k);
        out.insert(QStringLiteral("equipmentKeys"), keys);
    }
    return out;
}

bool CandidatePlan::isBetterThan(const CandidatePlan &other) const {
    if (std::abs(maxUtilization - other.maxUtilization) > kEpsilon) return maxUtilization < other.maxUtilization;
    if (totalFreeCapacity != other.totalFreeCapacity) return totalFreeCapacity > other.totalFreeCapacity;
    if (originalOrderDistance != other.originalOrderDistance)
        return originalOrderDistance < other.originalOrderDistance;
    return orderKey < other.orderKey;
}

QString equipmentKey(const QString &equipmentId, int unit, const QString &dateYmd, int period) {
    return QStringLiteral("res_") + equipmentId + QLatin1Char('_') + QString::number(unit) + QLatin1Char('|') +
           dateYmd + QLatin1Char('|') + label(period);
}

QString label(int minute) { return minuteToHm(minute); }

void scoreCandidate(CandidatePlan &plan, const EquipmentCapacities &capacities, const QSet<QString> &blocked,
                    const QString &dateYmd) {
    QSet<QString> taken;
    QList<EquipmentPeriod> pairs;
    QSet<EquipmentPeriod> seen;
    for (const auto &p : plan.planned) {
        for (const QString &k : p.equipmentKeys) taken.insert(k);
        if (!p.service.equipmentId) continue;
        for (int minute : p.lockedPeriods) {
            const EquipmentPeriod pair{*p.service.equipmentId, minute};
            if (!seen.contains(pair)) {
                seen.insert(pair);
                pairs.append(pair);
            }
        }
    }
    double maxUtil = 0.0;
    int free = 0;
    for (const auto &pair : pairs) {
        const int capacity = capacities.value(pair.equipmentId).value_or(0);
        int busy = 0;
        for (int u = 0; u < capacity; ++u) {
            const QString key = equipmentKey(pair.equipmentId, u, dateYmd, pair.minute);
            if (blocked.contains(key) || taken.contains(key)) ++busy;
        }
        const double util = capacity == 0 ? 1.0 : static_cast<double>(busy) / capacity;
        maxUtil = std::max(maxUtil, util);
        if (capacity - busy > 0) free += capacity - busy;
    }
    int distance = 0;
    QStringList parts;
    for (qsizetype k = 0; k < plan.planned.size(); ++k) {
        const auto &p = plan.planned[k];
        distance += std::abs(p.service.originalIndex - static_cast<int>(k));
        parts.append(orderKeyPart(p.service, p.equipmentUnitIndex));
    }
    plan.maxUtilization = maxUtil;
    plan.totalFreeCapacity = free;
    plan.originalOrderDistance = distance;
    plan.orderKey = parts.join(QLatin1Char('|'));
}

QSet<QString> blockedKeys(const QSet<QString> &usedKeys) {
    QSet<QString> out;
    for (const QString &key : usedKeys) {
        if (const auto projected = projectEquipmentKeyToPeriod(key)) out.insert(*projected);
    }
    return out;
}

}  // namespace detail

EquipmentPlanV2Result buildEquipmentPlanV2(const EquipmentCapacities &capacities, const QSet<QString> &usedKeys,
                                           const QList<QVariantMap> &services, const QDateTime &start,
                                           int manualBaseDurationMin) {
    const QDateTime local = start.timeSpec() == Qt::LocalTime ? start : start.toLocalTime();
    const QTime time = local.time();
    if (time.minute() % kPeriod != 0 || time.second() != 0)
        throw planError("Početak plana pribora mora biti na 15-minutnoj mreži.");
    if (manualBaseDurationMin < 0) throw planError("Neispravno osnovno trajanje rezervacije.");
    const int base = roundUpToPeriod(manualBaseDurationMin);
    if (services.size() > kMaxServices) throw planError("Previše usluga za sigurno automatsko raspoređivanje pribora.");

    QList<detail::PlannerService> planner;
    for (int i = 0; i < services.size(); ++i)
        planner.append(detail::PlannerService::fromMap(capacities, services[i], i));

    int total = base;
    for (const auto &s : planner) {
        if (s.affectsDuration) total += s.plannedDurationMin;
    }
    for (const auto &[id, units] : capacities) {
        if (units <= 0) continue;
        const bool linked = std::any_of(planner.cbegin(), planner.cend(),
                                        [&id](const detail::PlannerService &s) { return s.equipmentId == id; });
        if (!linked)
            throw planError(
                "Nije moguće povezati sav pribor sa konkretnim uslugama. Uredite usluge prije premještanja.");
    }
    const QSet<QString> blocked = detail::blockedKeys(usedKeys);

    const QString dateYmd = local.date().toString(QStringLiteral("yyyy-MM-dd"));
    const int startMinute = time.hour() * 60 + time.minute();
    PlanSearch search(planner, capacities, blocked, dateYmd, startMinute, base, total);
    const bool found = search.run();
    if (!found) throw planError("Nema slobodnog pribora za ovaj termin.");

    detail::CandidatePlan best;
    best.durationMin = total;
    for (const auto &step : search.bestSteps()) {
        detail::PlannedService placed;
        placed.service = planner[step.service];
        placed.startOffset = step.startOffset;
        placed.plannedDurationOverride = step.plannedOverride;
        if (step.unit >= 0) {
            placed.equipmentUnitIndex = step.unit;
            for (int j = step.firstPeriod; j < step.firstPeriod + step.periodCount; ++j) {
                const int period = startMinute + j * kPeriod;
                placed.lockedPeriods.append(period);
                placed.equipmentKeys.append(
                    detail::equipmentKey(*placed.service.equipmentId, step.unit, dateYmd, period));
            }
        }
        best.keys += placed.equipmentKeys;
        best.planned.append(placed);
    }
    std::sort(best.keys.begin(), best.keys.end());
    detail::scoreCandidate(best, capacities, blocked, dateYmd);
    Q_ASSERT(std::abs(best.maxUtilization - search.bestScore().maxUtilization) <= kEpsilon);
    Q_ASSERT(best.totalFreeCapacity == search.bestScore().totalFreeCapacity);
    Q_ASSERT(best.originalOrderDistance == search.bestScore().originalOrderDistance);

    EquipmentPlanV2Result result;
    for (qsizetype k = 0; k < best.planned.size(); ++k) {
        result.services.append(best.planned[k].service.source);
        result.equipmentPlan.append(best.planned[k].toMap(static_cast<int>(k)));
    }
    result.keys = best.keys;
    result.durationMin = best.durationMin;
    result.equipmentPlanExplanation = {
        {QStringLiteral("strategy"), QStringLiteral("minMaxUtilization_thenMaxFreeCapacity_thenStableOrder")},
        {QStringLiteral("maxUtilization"), best.maxUtilization},
        {QStringLiteral("totalFreeCapacity"), integer(best.totalFreeCapacity)},
        {QStringLiteral("originalOrderDistance"), integer(best.originalOrderDistance)},
        {QStringLiteral("equipmentPeriodMin"), integer(kPeriod)},
    };
    return result;
}

}  // namespace booking
