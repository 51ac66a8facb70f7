/*
 * Turns the values of one booking or time block into the nested map of its reservation document.
 * The id, the day, the month and the fallback slot key are all derived from `start` in local time,
 * so they agree with one another as long as the system zone stays the same. toFirestore pulls
 * these together with the slots and keys, which are either given or derived, and then adds the
 * conditional keys group by group. Nothing here changes the payload, so the const functions can be
 * called in any order.
 */
#include "shared/booking/reservation_payload.h"

#include "platform/docs/model/value.h"

namespace booking {

namespace {

// Fixes the stored type to a 64-bit integer whether the field is an int or a qint64. The default
// colour 0xFF000000 is 4278190080, which a signed 32-bit int cannot hold.
QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }

// An unset optional becomes an explicit null, so its key stays in the document; a set but empty
// text is written as empty text.
QVariant orNull(const std::optional<QString> &v) { return v ? QVariant(*v) : docs::nullValue(); }

QVariant timestamp(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// Builds a QVariantList instead of wrapping the QStringList itself: allReservationUsedSlotKeys,
// for one, skips a value whose type is not QVariantList.
QVariantList listOf(const QStringList &texts) {
    QVariantList out;
    out.reserve(texts.size());
    for (const QString &t : texts) out.append(t);
    return out;
}

QVariantList listOf(const QList<QVariantMap> &maps) {
    QVariantList out;
    out.reserve(maps.size());
    for (const QVariantMap &m : maps) out.append(m);
    return out;
}

QString localYmd(const QDateTime &dt) { return dt.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")); }

QString localHm(const QDateTime &dt) { return dt.toLocalTime().time().toString(QStringLiteral("HH:mm")); }

}  // namespace

// Fields not assigned here keep the struct's defaults. `slots_` and `usedSlotKeys` therefore stay
// unset, and a block from 09:00 to 10:00 gets one derived slot of 60 minutes and the one key of
// 09:00.
ReservationPayload ReservationPayload::block(const BlockFields &f) {
    ReservationPayload p;
    p.bookingSource = QStringLiteral("owner_app");
    p.status = QStringLiteral("blocked");
    p.citySlug = f.citySlug;
    p.businessId = f.businessId;
    p.businessName = f.businessName;
    p.categorySlug = f.categorySlug;
    p.categoryName = f.categoryName;
    p.employeeId = f.employeeId;
    p.employeeName = f.employeeName;
    p.employeeColor = f.employeeColor;
    p.clientName = QStringLiteral("BLOCK");
    p.isManualClient = false;
    p.start = f.start;
    p.end = f.end;
    p.snapMinutes = f.snapMinutes;
    p.notes = f.notes;
    p.blockLabel = f.blockLabel;
    p.blockColor = f.blockColor;
    p.cancelDeadlineHours = f.cancelDeadlineHours;
    p.businessFCMs = f.businessFCMs;
    return p;
}

// The id is exact to the minute and has no separator before the employee id. The same employee and
// the same start minute give the same id, whatever the end or the client.
QString ReservationPayload::reservationId() const {
    const QDateTime local = start.toLocalTime();
    return localYmd(local) + QLatin1Char('_') + local.time().toString(QStringLiteral("HH-mm")) + employeeId;
}

QString ReservationPayload::dateYmd() const { return localYmd(start); }

// "2025-03-07" gives "2025-03".
QString ReservationPayload::monthYyyyMm() const { return dateYmd().left(7); }

// The duration is the distance between two instants, while the "Hm" texts are wall-clock readings.
// 09:30 to 10:15 is 2700000 ms, so 45; across a clock change the duration differs from what the
// two texts suggest.
QVariantMap ReservationPayload::slotEntry(const QDateTime &from, const QDateTime &to) {
    // Whole minutes, truncated: 59 minutes 59 seconds are 59.
    return {{QStringLiteral("durationMin"), integer(from.msecsTo(to) / 60000)},
            {QStringLiteral("startAt"), timestamp(from)},
            {QStringLiteral("endAt"), timestamp(to)},
            {QStringLiteral("startHm"), localHm(from)},
            {QStringLiteral("endHm"), localHm(to)}};
}

QList<QVariantMap> ReservationPayload::buildSlots() const {
    // Only an unset optional falls back to the derived slot. A given empty list counts as given
    // and is returned empty.
    if (slots_) return *slots_;
    return {slotEntry(start, end)};
}

QStringList ReservationPayload::buildUsedSlotKeys() const {
    // The same rule as for the slots. The fallback names only the start, for example
    // "emp|2025-03-07|09:30", however long the booking lasts.
    if (usedSlotKeys) return *usedSlotKeys;
    return {employeeId + QLatin1Char('|') + dateYmd() + QLatin1Char('|') + localHm(start)};
}

QVariantMap ReservationPayload::toFirestore() const {
    // One text serves both "dateYmd" and "usedSlotsDocId", so the two cannot differ. A booking
    // that runs past midnight is filed under the day it starts.
    const QString day = dateYmd();
    QVariantMap m{
        {QStringLiteral("reservationId"), reservationId()},
        {QStringLiteral("citySlug"), citySlug},
        {QStringLiteral("businessId"), businessId},
        {QStringLiteral("businessName"), businessName},
        {QStringLiteral("categorySlug"), categorySlug},
        {QStringLiteral("categoryName"), categoryName},
        {QStringLiteral("employeeId"), employeeId},
        {QStringLiteral("employeeName"), employeeName},
        {QStringLiteral("employeeColor"), integer(employeeColor)},
        {QStringLiteral("primaryEmployeeId"), primaryEmployeeId.value_or(employeeId)},
        {QStringLiteral("primaryEmployeeName"), primaryEmployeeName.value_or(employeeName)},
        {QStringLiteral("clientId"), orNull(clientId)},
        {QStringLiteral("clientUid"), orNull(clientUid)},
        {QStringLiteral("clientName"), clientName},
        {QStringLiteral("clientEmail"), orNull(clientEmail)},
        {QStringLiteral("clientPhone"), orNull(clientPhone)},
        {QStringLiteral("clientFCM"), orNull(clientFCM)},
        {QStringLiteral("isManualClient"), isManualClient},
        {QStringLiteral("dateYmd"), day},
        {QStringLiteral("usedSlotsDocId"), day},
        {QStringLiteral("monthYyyyMm"), monthYyyyMm()},
        {QStringLiteral("startAt"), timestamp(start)},
        {QStringLiteral("endAt"), timestamp(end)},
        {QStringLiteral("slots"), listOf(buildSlots())},
        {QStringLiteral("usedSlotKeys"), listOf(buildUsedSlotKeys())},
        {QStringLiteral("bookingSource"), bookingSource},
        {QStringLiteral("status"), status},
        {QStringLiteral("services"), listOf(services)},
        {QStringLiteral("notes"), orNull(notes)},
        {QStringLiteral("userId"), orNull(userId)},
        {QStringLiteral("cancelDeadlineHours"), integer(cancelDeadlineHours)},
        {QStringLiteral("businessFCMs"), listOf(businessFCMs)},
        {QStringLiteral("suppressClientDonePush"), suppressClientDonePush},
        {QStringLiteral("chat"), chat},
        {QStringLiteral("loyalty"), loyalty},
        {QStringLiteral("snapMinutes"), integer(snapMinutes)},
        {QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp()},
        {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()},
        {QStringLiteral("manualBaseDurationMin"), integer(manualBaseDurationMin)},
        {QStringLiteral("equipmentPlanV2Enabled"), equipmentPlanV2Enabled},
    };

    // Label and colour belong to blocks alone: when set on a payload with another status they are
    // left out without an error.
    const bool isBlock = status == QLatin1String("blocked");
    if (isBlock && blockLabel && !blockLabel->trimmed().isEmpty()) {
        m.insert(QStringLiteral("blockLabel"), blockLabel->trimmed());
    }
    // Presence decides, not the value, so a colour of 0 is written too.
    if (isBlock && blockColor) m.insert(QStringLiteral("blockColor"), integer(*blockColor));
    if (notifFlags && !notifFlags->isEmpty()) m.insert(QStringLiteral("notifFlags"), *notifFlags);
    // Written in lower case; readers accept "segmentedServices" as well.
    if (segmentedServices) m.insert(QStringLiteral("segmentedservices"), true);
    // The two-employee keys only for exactly two employees: any other count writes none of them.
    if (dualEmployee && employeeIds && employeeIds->size() == 2) {
        m.insert(QStringLiteral("dualEmployee"), true);
        m.insert(QStringLiteral("employeeIds"), listOf(*employeeIds));
        if (employeeNames && !employeeNames->isEmpty())
            m.insert(QStringLiteral("employeeNames"), listOf(*employeeNames));
        if (employeeColors && !employeeColors->isEmpty()) {
            // The typed map is rebuilt with variant values, since a nested document map has to be
            // a QVariantMap and each colour has to be a 64-bit integer.
            QVariantMap colors;
            for (auto it = employeeColors->cbegin(); it != employeeColors->cend(); ++it)
                colors.insert(it.key(), integer(it.value()));
            m.insert(QStringLiteral("employeeColors"), colors);
        }
    }
    // From here on an empty value is treated like an unset one and its key is left out, unlike
    // "slots" and "usedSlotKeys", which are present even when empty.
    if (segmentPlan && !segmentPlan->isEmpty()) m.insert(QStringLiteral("segmentPlan"), listOf(*segmentPlan));
    if (usedSlotKeysByEmployee && !usedSlotKeysByEmployee->isEmpty()) {
        // Each employee's keys become a QVariantList inside a QVariantMap, the two types
        // allReservationUsedSlotKeys checks for when it collects the keys for a release.
        QVariantMap byEmployee;
        for (auto it = usedSlotKeysByEmployee->cbegin(); it != usedSlotKeysByEmployee->cend(); ++it)
            byEmployee.insert(it.key(), listOf(it.value()));
        m.insert(QStringLiteral("usedSlotKeysByEmployee"), byEmployee);
    }
    if (equipmentRequirements && !equipmentRequirements->isEmpty())
        m.insert(QStringLiteral("equipmentRequirements"), equipmentRequirements->toMap());
    if (usedEquipmentKeys && !usedEquipmentKeys->isEmpty())
        m.insert(QStringLiteral("usedEquipmentKeys"), listOf(*usedEquipmentKeys));
    return m;
}

}  // namespace booking
