#pragma once

// What every client-side owner segment edit writes on the reservation document besides its
// own fields: the edit stamp and the record of the last owner edit.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

// The map stored under "lastOwnerEdit".
struct OwnerEditRecord {
    static QVariantMap segmentReassign(const QString &fromEmployeeId, const QString &toEmployeeId,
                                       const std::optional<QString> &segmentName, const QDateTime &start,
                                       const QDateTime &end, const QString &ownerUid, const QString &ownerEmail);
    static QVariantMap wholeSegmentedReassign(const QString &fromEmployeeId, const QString &toEmployeeId,
                                              const QString &ownerUid, const QString &ownerEmail);
    static QVariantMap segmentDurationEdit(const QString &segmentName, qint64 oldDurationMin, qint64 newDurationMin,
                                           const QString &ownerUid, const QString &ownerEmail);
};

// Adds "updatedAt", "editedAt" (server time), "editedBy" = "owner", "editedByUid" and
// "editedByEmail" (when known), "lastOwnerEdit" = `record` and "editCount" + 1 to `update`.
void addOwnerEditStamp(QVariantMap &update, const QVariantMap &record, const QString &ownerUid,
                       const QString &ownerEmail);

}  // namespace calendar
