#pragma once

// How a reservation that waits for the owner's approval tells which of its required reviews are
// still open. The desk's labels and the backend's approval decision read it the same way: a
// review that is not a map, or whose "status" is missing, null or "pending", is still open.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace booking {

// The text forms of "approvalRequirements" when it is a list (in order, duplicates kept), else none.
QStringList requiredApprovals(const QVariantMap &reservation);

// "approvalReviews" when it is a map, else an empty map.
QVariantMap approvalReviews(const QVariantMap &reservation);

// Whether the review of `requirement` in `reviews` is still open.
bool isApprovalPending(const QVariantMap &reviews, const QString &requirement);

// The requirements of `required` whose review is still open, in order.
QStringList pendingApprovals(const QStringList &required, const QVariantMap &reviews);

}  // namespace booking
