/*
 * Turns one stored reservation into the blocks the calendar draws, and builds the text lines shown
 * on them. fromDocMany first reads the fields common to all blocks into a base block, then tries
 * the stored shapes in a fixed order: two employees sharing the time, active plan segments, runs
 * of booked slots, and last the plain start and end. The first shape that yields blocks wins, and
 * each block is a copy of the base with its own times and, where the shape has them, its own
 * employee and service. Stored values are checked for their type before use, so a malformed entry
 * is skipped or replaced by a default and does not stop the whole reservation.
 */
#include "features/calendar/common/reservation_block.h"

#include "features/calendar/common/manual_call_rules.h"
#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QSet>

#include <algorithm>

namespace calendar {

using base::textForm;

namespace {

const QString kClientName = QStringLiteral("clientName"), kClientEmail = QStringLiteral("clientEmail"),
              kClientUid = QStringLiteral("clientUid"), kUserId = QStringLiteral("userId"),
              kEquipmentIds = QStringLiteral("equipmentIds"), kPriborIds = QStringLiteral("priborIds"),
              kResourceIds = QStringLiteral("resourceIds"), kEquipment = QStringLiteral("equipment"),
              kEquipmentRequirements = QStringLiteral("equipmentRequirements"), kPribor = QStringLiteral("pribor"),
              kResources = QStringLiteral("resources");

// Folds spaces and case, so " Blocked " and "blocked" compare equal.
QString statusKey(const QString &status) { return status.trimmed().toLower(); }

// Both spellings count as a time block. fromDocMany and isBlocked share this test, so label and
// colour are loaded for exactly the statuses that are later shown as blocks.
bool isBlockStatus(const QString &status) {
    const QString s = statusKey(status);
    return s == QLatin1String("blocked") || s == QLatin1String("block");
}

qint64 ownerUnread(const QVariant &chatUnread) {
    if (chatUnread.typeId() != QMetaType::QVariantMap) return 0;
    const QVariant owner = chatUnread.toMap().value(QStringLiteral("owner"));
    if (const auto n = base::truncatedNumber(owner)) return *n;
    // A number that could not be truncated counts as no unread messages and is not tried as text.
    if (base::isNumber(owner) || base::isNone(owner)) return 0;
    // A count stored as text, such as "3", is still accepted; text that is no integer gives 0.
    return base::parseIntegerText(textForm(owner)).value_or(0);
}

// Collects equipment ids from one map in three forms: a single id, a list of ids, and a map keyed
// by id. It serves both the single services and the reservation itself, and the set drops ids met
// twice.
void addServiceRuleIds(const QVariantMap &m, QSet<QString> &ids) {
    const QString single = textForm(m.value(QStringLiteral("equipmentId"))).trimmed();
    if (!single.isEmpty()) ids.insert(single);
    // One value is picked among the three names. If it is not a list, the other names are not
    // tried.
    const QVariant list = base::firstNonNull(m, {kEquipmentIds, kPriborIds, kResourceIds});
    if (list.typeId() == QMetaType::QVariantList) {
        for (const QVariant &e : list.toList()) {
            const QString id = textForm(e).trimmed();
            if (!id.isEmpty()) ids.insert(id);
        }
    }
    const QVariant map = base::firstNonNull(m, {kEquipment, kEquipmentRequirements, kPribor, kResources});
    if (map.typeId() == QMetaType::QVariantMap) {
        const QVariantMap req = map.toMap();
        // Only the keys are used, since they are the ids; the values play no part.
        for (auto it = req.cbegin(); it != req.cend(); ++it) {
            const QString id = it.key().trimmed();
            if (!id.isEmpty()) ids.insert(id);
        }
    }
}

}  // namespace

namespace detail {

std::optional<QDateTime> toDate(const QVariant &value) { return booking::timestampOrWallClock(value); }

// Turns plan offsets, in minutes from the reservation's start, into times. An empty result has a
// meaning for the caller: fromDocMany then falls back to the legacy ids.
QList<ReservationEquipmentSegment> equipmentSegments(const QVariantMap &data, const std::optional<QDateTime> &start) {
    QList<ReservationEquipmentSegment> out;
    const QVariant version = data.value(QStringLiteral("equipmentPlanVersion"));
    const QVariant plan = data.value(QStringLiteral("equipmentPlan"));
    // Without a start the offsets have nothing to count from, and a plan of any version but 2 is
    // not read.
    if (!start || !base::isNumber(version) || version.toDouble() != 2 || plan.typeId() != QMetaType::QVariantList) {
        return out;
    }
    for (const QVariant &e : plan.toList()) {
        if (e.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = e.toMap();
        const QString id = textForm(m.value(QStringLiteral("equipmentId"))).trimmed();
        const auto from = base::truncatedNumber(m.value(QStringLiteral("startOffsetMin")));
        const auto to = base::truncatedNumber(m.value(QStringLiteral("endOffsetMin")));
        // One bad entry is dropped alone. The range must have a length, so 30 to 30 is dropped as
        // well as 45 to 30.
        if (id.isEmpty() || !from || !to || *from >= *to) continue;
        // With a start at 10:00, offsets 15 and 45 become 900 and 2700 seconds, giving 10:15 to
        // 10:45.
        out.append({id, start->addSecs(*from * 60), start->addSecs(*to * 60)});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    return out;
}

// Gathers ids from the services, from the reservation's own fields and from the stored slot keys,
// without times. Used only when there are no timed equipment segments.
QStringList legacyEquipmentIds(const QVariantMap &data) {
    QSet<QString> ids;
    const QVariant services = data.value(QStringLiteral("services"));
    if (services.typeId() == QMetaType::QVariantList) {
        for (const QVariant &s : services.toList()) {
            if (s.typeId() == QMetaType::QVariantMap) addServiceRuleIds(s.toMap(), ids);
        }
    }
    addServiceRuleIds(data, ids);
    for (const QString &field : {QStringLiteral("usedEquipmentKeys"), QStringLiteral("usedSlotKeys")}) {
        const QVariant list = data.value(field);
        if (list.typeId() != QMetaType::QVariantList) continue;
        for (const QVariant &e : list.toList()) {
            // Takes the part before the first "|", which names who holds the slot. Only holders
            // starting with "res_" are equipment here.
            const QString owner = textForm(e).trimmed().section(QLatin1Char('|'), 0, 0);
            if (!owner.startsWith(QLatin1String("res_"))) continue;
            const QString rest = owner.mid(4);
            // Cuts at the last underscore because an id may contain underscores itself:
            // "res_chair_2_1|x" leaves "chair_2_1" after the prefix, the cut is at 7, and the id
            // is "chair_2".
            const qsizetype cut = rest.lastIndexOf(QLatin1Char('_'));
            // Skips keys with no underscore left (cut is -1) and those whose id would be empty
            // (cut is 0).
            if (cut >= 1) ids.insert(rest.left(cut));
        }
    }
    QStringList out(ids.cbegin(), ids.cend());
    // A set has no dependable order, so sorting gives the same list for the same document every
    // time.
    std::sort(out.begin(), out.end());
    return out;
}

// Joins slots that touch or overlap: 10:00-10:30, 10:30-11:00 and 11:30-12:00 become 10:00-11:00
// and 11:30-12:00. Sorting first is what makes it enough to compare each slot with the last run.
QList<Seg> mergeSlotRuns(QList<Seg> pairs) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const Seg &a, const Seg &b) { return a.start < b.start; });
    QList<Seg> runs;
    for (const Seg &s : pairs) {
        if (runs.isEmpty()) {
            runs.append(s);
            continue;
        }
        Seg &current = runs.last();
        // A gap below one minute does not split a run: 59 seconds joins, 60 seconds starts a new
        // one.
        if (current.end < s.start && current.end.msecsTo(s.start) >= 60'000) {
            runs.append(s);
        } else if (s.end > current.end) {
            // The end only ever grows. A slot of 10:15-10:30 inside a run of 10:00-11:00 leaves
            // the end at 11:00.
            current.end = s.end;
        }
    }
    return runs;
}

}  // namespace detail

QList<ReservationBlock> ReservationBlock::fromDocMany(const QString &docId, const QVariantMap &data) {
    const QString employeeId = textForm(data.value(QStringLiteral("employeeId")));
    // Asked before any shape is tried, so a shared or segmented reservation also needs an employee
    // at the top level to be shown at all.
    if (employeeId.isEmpty()) return {};

    ReservationBlock base;
    base.docId = docId;
    base.employeeId = employeeId;
    base.employeeName = textForm(data.value(QStringLiteral("employeeName")));
    const QVariant color = data.value(QStringLiteral("employeeColor"));
    base.employeeColor = docs::isInteger(color) ? color.toLongLong() : kDefaultEmployeeColor;
    const QVariant status = data.value(QStringLiteral("status"));
    // A missing status reads as "pending"; other values are kept as written, and case is folded
    // only when they are compared.
    base.status = !base::isNone(status) ? textForm(status) : QStringLiteral("pending");
    if (isBlockStatus(base.status)) {
        base.blockLabel = textForm(data.value(QStringLiteral("blockLabel"))).trimmed();
        base.blockColor = base::truncatedNumber(data.value(QStringLiteral("blockColor")));
    }
    base.clientLine = textForm(base::firstNonNull(data, {kClientName, kClientEmail}));
    base.isImported = calendar::isVarnoskaImportedReservation(data);
    // Three sources in order of weight: an imported reservation is never a manual client, then a
    // stored flag decides, and only without one is the answer derived from other fields.
    if (base.isImported) {
        base.isManualClient = false;
    } else if (const auto manual = data.constFind(QStringLiteral("isManualClient")); manual != data.cend()) {
        // A flag that is present but not a boolean, such as the text "true", counts as false and
        // does not lead on to the derivation.
        base.isManualClient = manual->typeId() == QMetaType::Bool && manual->toBool();
    } else {
        // Derived as manual when the booking came from the owner's app, has no client account,
        // does name a client record and is not a block. It reads clientLine, which must be set
        // before this point.
        base.isManualClient = textForm(data.value(QStringLiteral("bookingSource"))) == QLatin1String("owner_app") &&
                              textForm(base::firstNonNull(data, {kClientUid, kUserId})).trimmed().isEmpty() &&
                              !textForm(data.value(QStringLiteral("clientId"))).trimmed().isEmpty() &&
                              base.clientLine != QLatin1String("BLOCK");
    }
    base.ownerUnreadCount = ownerUnread(data.value(QStringLiteral("chat_unread")));
    base.notes = textForm(data.value(QStringLiteral("notes")));

    const QVariant services = data.value(QStringLiteral("services"));
    if (services.typeId() == QMetaType::QVariantList) {
        for (const QVariant &s : services.toList()) {
            if (s.typeId() != QMetaType::QVariantMap) continue;
            const QVariant name = s.toMap().value(QStringLiteral("name"));
            if (!base::isNone(name)) base.serviceNames << textForm(name);
        }
    }
    // The separate name list is used only when the services gave no name at all; the two are not
    // mixed.
    if (base.serviceNames.isEmpty()) {
        const QVariant names = data.value(QStringLiteral("serviceNames"));
        if (names.typeId() == QMetaType::QVariantList) {
            for (const QVariant &n : names.toList()) {
                if (!base::isNone(n)) base.serviceNames << textForm(n);
            }
        }
    }
    const QVariant count = data.value(QStringLiteral("servicesCount"));
    // A stored count wins over the number of names, so it may be larger than the list;
    // serviceOnlyLine builds its "+N" from it.
    base.servicesCount = docs::isInteger(count) ? count.toLongLong() : base.serviceNames.size();
    const QVariant reservationId = data.value(QStringLiteral("reservationId"));
    base.reservationId = !base::isNone(reservationId) ? textForm(reservationId) : docId;

    const QVariant startValue = data.value(QStringLiteral("startAt"));
    const QVariant endValue = data.value(QStringLiteral("endAt"));
    const auto startAt = detail::toDate(startValue);
    const auto endAt = detail::toDate(endValue);
    base.equipmentSegments = detail::equipmentSegments(data, startAt);
    // Filled only when there are no timed segments, so a block carries one kind of equipment data
    // or the other.
    if (base.equipmentSegments.isEmpty()) base.legacyEquipmentIds = detail::legacyEquipmentIds(data);

    QList<ReservationBlock> out;

    // Two employees share the whole reservation.
    const QVariant dual = data.value(QStringLiteral("dualEmployee"));
    if (dual.typeId() == QMetaType::Bool && dual.toBool()) {
        QStringList ids, names;
        const QVariant idList = data.value(QStringLiteral("employeeIds"));
        if (idList.typeId() == QMetaType::QVariantList) {
            for (const QVariant &e : idList.toList()) {
                const QString id = textForm(e).trimmed();
                if (!id.isEmpty()) ids << id;
            }
        }
        const QVariant nameList = data.value(QStringLiteral("employeeNames"));
        if (nameList.typeId() == QMetaType::QVariantList) {
            for (const QVariant &e : nameList.toList()) names << textForm(e).trimmed();
        }
        const QVariant colorsValue = data.value(QStringLiteral("employeeColors"));
        const QVariantMap colors = colorsValue.typeId() == QMetaType::QVariantMap ? colorsValue.toMap() : QVariantMap();
        // Needs exactly two ids and both times. Anything else falls through to the segment plan
        // and the slots below.
        if (ids.size() == 2 && startAt && endAt) {
            for (qsizetype i = 0; i < ids.size(); ++i) {
                ReservationBlock b = base;
                // Both blocks cover the full time of the reservation; they differ in employee,
                // name and colour.
                b.start = *startAt;
                b.end = *endAt;
                b.employeeId = ids[i];
                b.employeeName = i < names.size() ? names[i] : ids[i];
                // Colours are looked up by employee id, with the reservation's own colour where
                // there is no usable number.
                b.employeeColor = base::truncatedNumber(colors.value(ids[i])).value_or(base.employeeColor);
                out.append(std::move(b));
            }
            return out;
        }
    }

    // One block per active segment.
    const QVariant plan = data.value(QStringLiteral("segmentPlan"));
    if (plan.typeId() == QMetaType::QVariantList) {
        QList<detail::SegmentBlockData> kept;
        for (const QVariant &e : plan.toList()) {
            if (e.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap m = e.toMap();
            // Plan entries of any other kind produce no block, so their time stays open between
            // the blocks.
            if (textForm(m.value(QStringLiteral("kind"))).trimmed().toLower() != QLatin1String("active")) continue;
            const QString employee = textForm(m.value(QStringLiteral("employeeId"))).trimmed();
            const auto s = detail::toDate(m.value(QStringLiteral("startAt")));
            const auto en = detail::toDate(m.value(QStringLiteral("endAt")));
            if (employee.isEmpty() || !s || !en) continue;
            const QVariant name = m.value(QStringLiteral("employeeName"));
            kept.append({employee, !base::isNone(name) ? textForm(name) : base.employeeName,
                         textForm(m.value(QStringLiteral("segmentName"))).trimmed(), *s, *en,
                         textForm(m.value(QStringLiteral("serviceName"))).trimmed()});
        }
        std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
        for (const auto &seg : kept) {
            ReservationBlock b = base;
            b.start = seg.start;
            b.end = seg.end;
            b.employeeId = seg.employeeId;
            b.employeeName = seg.employeeName;
            // Replaces the names but not servicesCount, which stays that of the whole reservation:
            // a "Cut" segment of three services shows "Cut +2".
            if (!seg.serviceName.isEmpty()) b.serviceNames = QStringList{seg.serviceName};
            if (!seg.segmentName.isEmpty()) b.segmentName = seg.segmentName;
            b.isSegment = true;
            out.append(std::move(b));
        }
        // A plan without one usable active entry does not end the search, and the slots are tried
        // next.
        if (!out.isEmpty()) return out;
    }

    // Runs of consecutive booked slots.
    QList<detail::Seg> pairs;
    const QVariant slotList = data.value(QStringLiteral("slots"));
    if (slotList.typeId() == QMetaType::QVariantList) {
        for (const QVariant &e : slotList.toList()) {
            if (e.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap m = e.toMap();
            const auto s = docs::asTimestamp(m.value(QStringLiteral("startAt")));
            const auto en = docs::asTimestamp(m.value(QStringLiteral("endAt")));
            // A slot counts only with both of its times; half of one could not be placed.
            if (s && en)
                pairs.append(
                    {booking::localDateTimeFromMs(s->toMillis()), booking::localDateTimeFromMs(en->toMillis())});
        }
    }
    QList<detail::Seg> runs = detail::mergeSlotRuns(pairs);
    // Without usable slots the whole reservation becomes a single run. If either time is missing
    // too, there is nothing to place and no block is made.
    if (runs.isEmpty()) {
        const auto s = docs::asTimestamp(startValue);
        const auto en = docs::asTimestamp(endValue);
        if (!s || !en) return {};
        runs.append({booking::localDateTimeFromMs(s->toMillis()), booking::localDateTimeFromMs(en->toMillis())});
    }
    for (qsizetype i = 0; i < runs.size(); ++i) {
        ReservationBlock b = base;
        b.start = runs[i].start;
        b.end = runs[i].end;
        // Every run after the first is a continuation, which titleLine marks with an arrow.
        b.isContinuation = i > 0;
        out.append(std::move(b));
    }
    return out;
}

bool ReservationBlock::isBlocked() const { return isBlockStatus(status); }

QString ReservationBlock::titleLine() const {
    // A time block without a label falls through to the client line.
    if (isBlocked() && !blockLabel.isEmpty()) return blockLabel;
    if (!isSegment && isContinuation) return QStringLiteral("↳ ") + clientLine;
    return clientLine.trimmed();
}

QString ReservationBlock::serviceOnlyLine() const {
    if (serviceNames.isEmpty()) return {};
    const QString first = serviceNames.first().trimmed();
    // Only the first name is looked at: if it is blank the line stays empty, even when other
    // services follow.
    if (first.isEmpty()) return {};
    // The count includes the service already named, so 3 services give "+2".
    if (servicesCount > 1) return first + QStringLiteral(" +") + QString::number(servicesCount - 1);
    return first;
}

}  // namespace calendar
