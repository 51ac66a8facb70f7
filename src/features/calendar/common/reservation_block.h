#pragma once

// A reservation document cut into the blocks the calendar draws on employee lanes: one per
// employee of a two-employee booking, one per active segment of a segment plan, or one per
// run of consecutive booked slots.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

inline constexpr qint64 kDefaultEmployeeColor = 0xFF9E9E9E;

// Timed use of one piece of equipment by a reservation.
struct ReservationEquipmentSegment {
    QString equipmentId;
    QDateTime start;
    QDateTime end;
    friend bool operator==(const ReservationEquipmentSegment &, const ReservationEquipmentSegment &) = default;
};

struct ReservationBlock {
    QString reservationId;
    QString docId;
    QDateTime start;
    QDateTime end;
    QString employeeId;
    QString employeeName;
    qint64 employeeColor = kDefaultEmployeeColor;
    QString status;
    qint64 ownerUnreadCount = 0;
    QString clientLine;
    bool isManualClient = false;
    bool isImported = false;
    QStringList serviceNames;
    qint64 servicesCount = 0;
    QString notes;
    QString blockLabel;
    std::optional<qint64> blockColor;
    std::optional<QString> segmentName;
    bool isSegment = false;
    bool isContinuation = false;
    QList<ReservationEquipmentSegment> equipmentSegments;
    QStringList legacyEquipmentIds;

    // The blocks of one reservation document (possibly none). Never changes `data` and never
    // fails on values of unexpected types: such fields are ignored.
    static QList<ReservationBlock> fromDocMany(const QString &docId, const QVariantMap &data);

    bool isBlocked() const;
    QString titleLine() const;
    QString serviceOnlyLine() const;

    friend bool operator==(const ReservationBlock &, const ReservationBlock &) = default;
};

// What a dragged calendar card carries.
struct ReservationDragPayload {
    ReservationBlock block;
};

namespace detail {

// A start and end pair while merging slots.
struct Seg {
    QDateTime start;
    QDateTime end;
};

// One active entry of a segment plan.
struct SegmentBlockData {
    QString employeeId;
    QString employeeName;
    QString segmentName;
    QDateTime start;
    QDateTime end;
    QString serviceName;
};

// A stored time stamp as a local date-time, a date-time unchanged, anything else none.
std::optional<QDateTime> toDate(const QVariant &value);
QList<ReservationEquipmentSegment> equipmentSegments(const QVariantMap &data, const std::optional<QDateTime> &start);
QStringList legacyEquipmentIds(const QVariantMap &data);
// Slots merged into runs: a new run starts only after a gap of at least one whole minute.
QList<Seg> mergeSlotRuns(QList<Seg> pairs);

}  // namespace detail

}  // namespace calendar
