#pragma once

// The live reservations that wait for the owner's decision on one approval ("consultation" or
// "health_card"): which they are, in which order, and the lines their cards show.

#include "shared/base/business_path.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace docs {
class Firestore;
}

namespace calendar {

class SlotGlobalListener;

using ApprovalEntry = QPair<QString, QVariantMap>;  // reservation id, data

// Whether one reservation waits for the owner's decision on `approvalType`.
bool waitsForApproval(const QVariantMap &data, const QString &approvalType);
// The reservations among `activeDataById` (in its order) that wait for `approvalType`, by start,
// those without a start last.
QList<ApprovalEntry> pendingApprovalEntries(const QHash<QString, QVariantMap> &activeDataById,
                                            const QString &approvalType);
QList<ApprovalEntry> pendingApprovalEntries(const SlotGlobalListener &listener, const QString &approvalType);
int bookingApprovalPendingCount(const SlotGlobalListener &listener, const QString &approvalType);

// "05.03.2026. • 09:30–10:15"; empty without a start.
QString approvalDateTimeLabel(const QVariantMap &data);
QString approvalServicesLabel(const QVariantMap &data);
// "45 min • 3 segmenta • pribor: 2 lockova • chat: 4 poruka"
QString approvalTechnicalContextLabel(const QVariantMap &data);
// The state of the reservation's other approval; empty when it needs none.
QString approvalContextLabel(const QVariantMap &data, bool isHealth);
QString approvalClientText(const QVariantMap &data);

// The answers (maps) of the reservation's health card submission, in their order; empty when
// there is none. One read; its failure passes through.
QCoro::Task<QVariantList> loadHealthCardAnswers(docs::Firestore &firestore, base::BusinessPath business,
                                                QString reservationId);

}  // namespace calendar
