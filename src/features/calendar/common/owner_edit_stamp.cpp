/*
 * Builds the maps that describe an owner's edit and puts them into an update that the caller
 * writes. Each record builder sets its own "type" and fields, then goes through one shared helper
 * for the time and the owner's identity. The stamp function takes such a finished record and nests
 * it in the update beside the top-level edit fields. Nothing is sent from here.
 */
#include "features/calendar/common/owner_edit_stamp.h"

#include "platform/docs/model/value.h"

namespace calendar {

namespace {

// An unknown uid or email leaves its key out instead of storing an empty string, so a present key
// holds a real value.
void addOwner(QVariantMap &record, const QString &uid, const QString &email) {
    record.insert(QStringLiteral("editedAt"), docs::FieldValue::serverTimestamp());
    if (!uid.isEmpty()) record.insert(QStringLiteral("ownerUid"), uid);
    if (!email.isEmpty()) record.insert(QStringLiteral("ownerEmail"), email);
}

QVariant timestampOf(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

}  // namespace

QVariantMap OwnerEditRecord::segmentReassign(const QString &fromEmployeeId, const QString &toEmployeeId,
                                             const std::optional<QString> &segmentName, const QDateTime &start,
                                             const QDateTime &end, const QString &ownerUid, const QString &ownerEmail) {
    // A segment without a name gets an explicit null, so "segmentName" is present in each record
    // of this type. Both times go in as document time stamps, not as QDateTime.
    QVariantMap r{{QStringLiteral("type"), QStringLiteral("segment_reassign")},
                  {QStringLiteral("fromEmployeeId"), fromEmployeeId},
                  {QStringLiteral("toEmployeeId"), toEmployeeId},
                  {QStringLiteral("segmentName"), segmentName ? QVariant(*segmentName) : docs::nullValue()},
                  {QStringLiteral("startAt"), timestampOf(start)},
                  {QStringLiteral("endAt"), timestampOf(end)}};
    addOwner(r, ownerUid, ownerEmail);
    return r;
}

QVariantMap OwnerEditRecord::wholeSegmentedReassign(const QString &fromEmployeeId, const QString &toEmployeeId,
                                                    const QString &ownerUid, const QString &ownerEmail) {
    QVariantMap r{{QStringLiteral("type"), QStringLiteral("whole_segmented_reassign")},
                  {QStringLiteral("fromEmployeeId"), fromEmployeeId},
                  {QStringLiteral("toEmployeeId"), toEmployeeId}};
    addOwner(r, ownerUid, ownerEmail);
    return r;
}

// Both durations are in minutes and kept side by side: a change from 30 to 45 stores 30 and 45, so
// the record can be read without the earlier document.
QVariantMap OwnerEditRecord::segmentDurationEdit(const QString &segmentName, qint64 oldDurationMin,
                                                 qint64 newDurationMin, const QString &ownerUid,
                                                 const QString &ownerEmail) {
    QVariantMap r{{QStringLiteral("type"), QStringLiteral("segment_duration_edit")},
                  {QStringLiteral("segmentName"), segmentName},
                  {QStringLiteral("oldDurationMin"), oldDurationMin},
                  {QStringLiteral("newDurationMin"), newDurationMin}};
    addOwner(r, ownerUid, ownerEmail);
    return r;
}

void addOwnerEditStamp(QVariantMap &update, const QVariantMap &record, const QString &ownerUid,
                       const QString &ownerEmail) {
    update.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());
    update.insert(QStringLiteral("editedAt"), docs::FieldValue::serverTimestamp());
    update.insert(QStringLiteral("editedBy"), QStringLiteral("owner"));
    if (!ownerUid.isEmpty()) update.insert(QStringLiteral("editedByUid"), ownerUid);
    if (!ownerEmail.isEmpty()) update.insert(QStringLiteral("editedByEmail"), ownerEmail);
    update.insert(QStringLiteral("lastOwnerEdit"), record);
    // An increment is added to the stored count when the write is applied, so the client need not
    // read the count first and edits made at the same time are both counted.
    update.insert(QStringLiteral("editCount"), docs::FieldValue::increment(qint64(1)));
}

}  // namespace calendar
