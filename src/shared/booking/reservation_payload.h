#pragma once

// One manual booking or time block before it is written: every value of the reservation
// document, its id, and the document map (`toFirestore`) that the desk hands to the server's
// "ownerCreateSlotReservation". Set once when made, never changed.

#include "shared/booking/equipment_capacities.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace booking {

struct ReservationPayload {
    QString bookingSource = QStringLiteral("owner_app");
    QString status;    // "confirmed", "pending" or "blocked"
    QString citySlug;  // the city collection without "business_"
    QString businessId;
    QString businessName;
    QString categorySlug;
    QString categoryName;
    QString employeeId;  // the lane's employee; the first of two for a two-employee booking
    QString employeeName;
    qint64 employeeColor = 0xFF000000;
    bool dualEmployee = false;
    std::optional<QStringList> employeeIds;
    std::optional<QStringList> employeeNames;
    std::optional<QMap<QString, qint64>> employeeColors;
    std::optional<QString> clientId;
    std::optional<QString> clientUid;
    std::optional<QString> clientEmail;
    std::optional<QString> clientPhone;
    std::optional<QString> clientFCM;
    QString clientName;  // "BLOCK" for a block
    bool isManualClient = false;
    QDateTime start;
    QDateTime end;  // after start
    int snapMinutes = 0;
    QList<QVariantMap> services;  // service entries (ServicePick::toReservationMap); empty for a block
    std::optional<QString> notes;
    std::optional<QString> userId;
    std::optional<QString> blockLabel;
    std::optional<qint64> blockColor;
    qint64 cancelDeadlineHours = 24;
    QStringList businessFCMs;
    bool suppressClientDonePush = false;
    bool chat = false;
    bool loyalty = false;
    std::optional<QVariantMap> notifFlags;  // text -> bool
    std::optional<QString> primaryEmployeeId;
    std::optional<QString> primaryEmployeeName;
    std::optional<QList<QVariantMap>> slots_;  // "slots": given slot entries ("slots" is a Qt keyword)
    std::optional<QStringList> usedSlotKeys;
    bool segmentedServices = false;
    // {"segmentId", "segmentName", "kind", "employeeId", "employeeName", "startAt", "endAt"}, one
    // per segment in order, as the slot engine plans them.
    std::optional<QList<QVariantMap>> segmentPlan;
    std::optional<QMap<QString, QStringList>> usedSlotKeysByEmployee;
    std::optional<EquipmentCapacities> equipmentRequirements;
    std::optional<QStringList> usedEquipmentKeys;
    int manualBaseDurationMin = 0;
    bool equipmentPlanV2Enabled = false;

    // The values of a time block; everything else takes the block's fixed values.
    struct BlockFields {
        std::optional<qint64> blockColor;
        std::optional<QString> blockLabel;
        QStringList businessFCMs;
        QString businessId;
        QString businessName;
        qint64 cancelDeadlineHours = 24;
        QString categoryName;
        QString categorySlug;
        QString citySlug;
        qint64 employeeColor = 0xFF000000;
        QString employeeId;
        QString employeeName;
        QDateTime end;
        std::optional<QString> notes;
        int snapMinutes = 0;
        QDateTime start;
    };
    // "owner_app", "blocked", client "BLOCK", no services, no client, flag or list fields.
    static ReservationPayload block(const BlockFields &fields);

    // "<yyyy-MM-dd>_<HH-mm><employeeId>" of the local wall-clock start, e.g.
    // "2025-03-07_09-30emp_1700000000000".
    QString reservationId() const;
    QString dateYmd() const;      // the start's local day: the used-slots document id
    QString monthYyyyMm() const;  // its first seven characters (older month documents)

    // The given slot entries, else one entry over start..end.
    QList<QVariantMap> buildSlots() const;
    // The given keys, else the one employee key of the start.
    QStringList buildUsedSlotKeys() const;

    // The reservation document: every always-present key (null where the booking has no value),
    // then the keys written only under their conditions. "createdAt" and "updatedAt" hold
    // server-time markers. A new map on every call.
    QVariantMap toFirestore() const;

    // {"durationMin", "startAt", "endAt", "startHm", "endHm"} over [from, to).
    static QVariantMap slotEntry(const QDateTime &from, const QDateTime &to);
};

}  // namespace booking
