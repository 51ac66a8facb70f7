/*
 * Takes the required approvals and their reviews out of a reservation and filters the first by the
 * second.
 */
#include "shared/booking/approval_reviews.h"

#include "shared/base/value_readers.h"

namespace booking {

QStringList requiredApprovals(const QVariantMap &reservation) {
    QStringList out;
    if (const auto list = base::asList(reservation.value(QStringLiteral("approvalRequirements")))) {
        for (const QVariant &e : *list) out << base::textForm(e);
    }
    return out;
}

QVariantMap approvalReviews(const QVariantMap &reservation) {
    return base::asMap(reservation.value(QStringLiteral("approvalReviews"))).value_or(QVariantMap());
}

bool isApprovalPending(const QVariantMap &reviews, const QString &requirement) {
    const auto review = base::asMap(reviews.value(requirement));
    // A requirement without an entry in the map lands here as well.
    if (!review) return true;
    const QVariant status = review->value(QStringLiteral("status"));
    // Any other status text closes the review, and case counts: "Pending" is not "pending".
    return base::isNone(status) || base::textForm(status) == QLatin1String("pending");
}

QStringList pendingApprovals(const QStringList &required, const QVariantMap &reviews) {
    QStringList out;
    // A requirement listed twice and still open is returned twice.
    for (const QString &r : required) {
        if (isApprovalPending(reviews, r)) out << r;
    }
    return out;
}

}  // namespace booking
