/*
 * Vets the services an owner wants to swap into a reservation, then works out their equipment plan
 * without storing anything. planEditedServices rebuilds the day's used keys, frees those the
 * reservation itself holds, gathers capacities from the new services and hands all of it to
 * buildEquipmentPlanV2. It does not call checkEditedServices, so callers run that first.
 */
#include "shared/booking/edited_services_plan.h"

#include "shared/base/app_error.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/base/value_readers.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_month_data.h"

namespace booking {

void checkEditedServices(const QList<QVariantMap> &services) {
    if (services.isEmpty()) throw base::AppError::stateError(QString::fromUtf8("Moraš izabrati barem jednu uslugu."));
    for (const QVariantMap &s : services) {
        const auto segments = base::asList(s.value(QStringLiteral("segments")));
        // Segmentation switched on with an empty or missing segment list still passes.
        if (base::isTrue(s.value(QStringLiteral("segmentedEnabled"))) && segments && !segments->isEmpty())
            throw base::AppError::stateError(
                QString::fromUtf8("Segmentirane usluge trenutno nisu podržane u uređivanju usluga."));
    }
    // A second loop, so a segmented service anywhere in the list is reported before a two-employee
    // one, even one listed earlier.
    for (const QVariantMap &s : services) {
        if (base::isTrue(s.value(QStringLiteral("dualEmployee"))))
            throw base::AppError::stateError(
                QString::fromUtf8("Usluge sa dva radnika trenutno nisu podržane u uređivanju usluga."));
    }
}

bool businessUsesEquipment(const QVariantMap &businessDoc) {
    static const QStringList aliases{QStringLiteral("equipment"),         QStringLiteral("equipmentEnabled"),
                                     QStringLiteral("equipment_enabled"), QStringLiteral("pribor"),
                                     QStringLiteral("priborEnabled"),     QStringLiteral("pribor_enabled")};
    return base::CanonicalBusinessDoc::featureEnabled(businessDoc, QStringLiteral("eq"), aliases);
}

EquipmentPlanV2Result planEditedServices(const QVariantMap &reservation, const QVariantMap &usedSlotsDoc,
                                         const QList<QVariantMap> &newServices, const QDateTime &start) {
    QSet<QString> used = UsedSlotMonthData::fromStoredMap(usedSlotsDoc).usedKeys;
    // The reservation's own locks would otherwise count against its new plan.
    for (const QString &key : allReservationUsedSlotKeys(reservation)) {
        if (!isEquipmentUsedSlotKey(key)) continue;
        used.remove(key);
        // The planner blocks on projected keys, so a stored key in that form would still block the
        // reservation's own unit if only the raw key went.
        if (const auto projected = projectEquipmentKeyToPeriod(key)) used.remove(*projected);
    }
    EquipmentCapacities capacity;
    for (const QVariantMap &service : newServices) {
        if (const auto equipment = base::asMap(service.value(QStringLiteral("equipment")))) {
            for (auto it = equipment->cbegin(); it != equipment->cend(); ++it) {
                const auto units = base::truncatedNumber(it.value());
                // The last service naming an id sets its units: 2 and then 3 gives 3, not 5.
                if (units) capacity.insert(it.key(), int(*units));
            }
        }
    }
    // Missing counts as 0; the planner rounds up to quarter hours, so 20 becomes 30, and throws on
    // a negative.
    const int base = int(base::truncatedNumber(reservation.value(QStringLiteral("manualBaseDurationMin"))).value_or(0));
    return buildEquipmentPlanV2(capacity, used, newServices, start, base);
}

}  // namespace booking
