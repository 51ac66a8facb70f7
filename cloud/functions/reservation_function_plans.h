#pragma once

// What the reservation functions change, computed from the documents as read: the checks and
// the writes of a terminal status, an approval decision and the work allocations. The
// function bodies read the documents, call these and commit the writes atomically.

#include "shared/base/business_docs.h"
#include "shared/base/business_path.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace cloud::reservation_functions {

// The reservation a call names: "business_<citySlug>/<businessId>/reservations_slots/<reservationId>".
struct ReservationTarget {
    QString citySlug;
    QString businessId;
    QString reservationId;

    QString businessPath() const { return business().path(); }
    QString reservationPath() const { return base::BusinessDocs::reservation(business(), reservationId); }
    QString usedSlotsPath(const QString &docId) const { return base::BusinessDocs::usedSlots(business(), docId); }

private:
    base::BusinessPath business() const { return base::BusinessPath::fromParts(citySlug, businessId); }
};

// "citySlug", "businessId" and "reservationId" of the arguments, each a safe segment.
// Throws docs::DocsError("invalid-argument") with a Bosnian message.
ReservationTarget parseTarget(const QVariantMap &args);

// The writes of one call: an update of the reservation and, when the reservation holds used
// slots in an existing used-slots document, a set-with-merge of that document.
struct ReservationWrites {
    QVariantMap reservationUpdate;  // top-level field names only
    QString usedSlotsPath;          // empty: no used-slots write
    QVariantMap usedSlotsMerge;
};

// The used-slots document a reservation's entries live in ("" when it names none).
QString usedSlotsDocIdOf(const QVariantMap &reservation);

// "cancelled" or "denied" with the reason; the reservation's used-slot entries are released.
// `reservation` is none when the document does not exist; `usedSlots` none when its used-slots
// document does not exist. Throws docs::DocsError.
ReservationWrites planTerminal(const ReservationTarget &target, const std::optional<QVariantMap> &reservation,
                               const std::optional<QVariantMap> &usedSlots, const QString &status,
                               const QString &reason);

// The owner's decision on one required review ("consultation" or "health_card"). An approval
// sets the review "approved" and, when no required review is pending any more, the reservation
// "confirmed"; a rejection sets it "rejected" and ends the reservation "denied", releasing its
// used slots.
ReservationWrites planApprovalDecision(const ReservationTarget &target, const std::optional<QVariantMap> &reservation,
                                       const std::optional<QVariantMap> &usedSlots, const QString &requirement,
                                       bool approve, const QString &reason, const QString &reviewerUid,
                                       const QString &reviewerEmail);

// Stores "workAllocations" (a list of maps) and "updatedAt". Each part names an employee, an
// amount above 0, a service of the reservation by its position and a known kind of part ("service"
// or "questionnaire_answer", an answer position within that service's answers); at most
// kMaxWorkAllocations parts. Throws docs::DocsError("invalid-argument") in Bosnian otherwise.
inline constexpr int kMaxWorkAllocations = 100;
ReservationWrites planWorkAllocations(const std::optional<QVariantMap> &reservation, const QVariant &allocations);

}  // namespace cloud::reservation_functions
