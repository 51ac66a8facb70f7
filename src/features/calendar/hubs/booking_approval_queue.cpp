/*
 * Picks the reservations that wait for one kind of approval and turns their raw document data into
 * the short texts of the approval cards. waitsForApproval() is the single test;
 * pendingApprovalEntries() applies it to the active reservations and sorts the matches, and the
 * pending count is the size of that same list. The label functions read loosely typed maps and
 * leave out whatever is missing or has the wrong shape. Apart from these, loadHealthCardAnswers()
 * reads one document from Firestore.
 */
#include "features/calendar/hubs/booking_approval_queue.h"

#include "features/calendar/common/slot_global_listener.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"

#include <algorithm>

namespace calendar {

namespace {

// A missing or null field becomes an empty string, so callers can test for emptiness alone.
QString textOrEmpty(const QVariant &v) { return base::isNone(v) ? QString() : base::textForm(v); }

// Empty when the reviews, the review of this type or its status is missing. waitsForApproval()
// does not take that as pending, whereas approvalContextLabel() displays it as pending.
QString reviewStatus(const QVariantMap &data, const QString &type) {
    const auto reviews = base::asMap(data.value(QStringLiteral("approvalReviews")));
    if (!reviews) return {};
    const auto review = base::asMap(reviews->value(type));
    if (!review) return {};
    return textOrEmpty(review->value(QStringLiteral("status")));
}

bool needsApproval(const QVariantMap &data, const QString &type) {
    const auto list = base::asList(data.value(QStringLiteral("approvalRequirements")));
    if (!list) return false;
    return std::any_of(list->cbegin(), list->cend(), [&](const QVariant &e) { return base::textForm(e) == type; });
}

bool hasReview(const QVariantMap &data, const QString &type) {
    const auto reviews = base::asMap(data.value(QStringLiteral("approvalReviews")));
    return reviews && base::asMap(reviews->value(type)).has_value();
}

}  // namespace

// All three must hold: the reservation is pending as a whole, it requires this approval, and this
// approval's own review is still pending. If both approvals are required and only "health_card" is
// still pending, the result is false for "consultation" and true for "health_card".
bool waitsForApproval(const QVariantMap &data, const QString &approvalType) {
    if (textOrEmpty(data.value(QStringLiteral("status"))) != QLatin1String("approval_pending")) return false;
    if (!needsApproval(data, approvalType)) return false;
    return hasReview(data, approvalType) && reviewStatus(data, approvalType) == QLatin1String("pending");
}

QList<ApprovalEntry> pendingApprovalEntries(const QHash<QString, QVariantMap> &activeDataById,
                                            const QString &approvalType) {
    QList<ApprovalEntry> out;
    for (auto it = activeDataById.cbegin(); it != activeDataById.cend(); ++it) {
        if (waitsForApproval(it.value(), approvalType)) out.append({it.key(), it.value()});
    }
    // Stands in for a missing start, so that these entries sort behind the dated ones.
    const QDateTime never(QDate(9999, 1, 1), QTime(0, 0));
    // Iterating a QHash gives no dependable order, so the comparison has to settle it completely:
    // by start, then by reservation id. Otherwise cards could change places between two rebuilds.
    std::stable_sort(out.begin(), out.end(), [&never](const ApprovalEntry &a, const ApprovalEntry &b) {
        const QDateTime sa = booking::timestampOrDateTime(a.second.value(QStringLiteral("startAt"))).value_or(never);
        const QDateTime sb = booking::timestampOrDateTime(b.second.value(QStringLiteral("startAt"))).value_or(never);
        if (sa != sb) return sa < sb;
        return a.first < b.first;  // a stable order for equal starts
    });
    return out;
}

QList<ApprovalEntry> pendingApprovalEntries(const SlotGlobalListener &listener, const QString &approvalType) {
    return pendingApprovalEntries(listener.activeDataById(), approvalType);
}

// Goes through the same selection as the list, so the number cannot differ from the entries shown
// for the same data.
int bookingApprovalPendingCount(const SlotGlobalListener &listener, const QString &approvalType) {
    return int(pendingApprovalEntries(listener, approvalType).size());
}

QString approvalDateTimeLabel(const QVariantMap &data) {
    const auto start = booking::timestampOrDateTime(data.value(QStringLiteral("startAt")));
    if (!start) return {};
    // Stored times are converted to local time before formatting. The end adds only its time, not
    // its date; without an end the label stops after the start, as in "05.03.2026. • 09:30".
    const QDateTime s = start->toLocalTime();
    QString out = s.toString(QStringLiteral("dd.MM.")) + QString::number(s.date().year()) + QStringLiteral(". • ") +
                  s.toString(QStringLiteral("HH:mm"));
    if (const auto end = booking::timestampOrDateTime(data.value(QStringLiteral("endAt"))))
        out += QString::fromUtf8("–") + end->toLocalTime().toString(QStringLiteral("HH:mm"));
    return out;
}

QString approvalServicesLabel(const QVariantMap &data) {
    QStringList names;
    if (const auto list = base::asList(data.value(QStringLiteral("services")))) {
        // Entries that are not maps and names that are blank after trimming are skipped, so no
        // stray commas appear.
        for (const QVariant &e : *list) {
            const auto m = base::asMap(e);
            if (!m) continue;
            const QString name = textOrEmpty(m->value(QStringLiteral("name"))).trimmed();
            if (!name.isEmpty()) names.append(name);
        }
    }
    return names.join(QStringLiteral(", "));
}

QString approvalTechnicalContextLabel(const QVariantMap &data) {
    QStringList parts;
    const auto start = booking::timestampOrDateTime(data.value(QStringLiteral("startAt")));
    const auto end = booking::timestampOrDateTime(data.value(QStringLiteral("endAt")));
    // Whole minutes, rounded down: 2750 seconds give "45 min". An end at or before the start adds
    // no duration at all.
    if (start && end && *end > *start) parts.append(QString::number(start->secsTo(*end) / 60) + QStringLiteral(" min"));
    if (const auto plan = base::asList(data.value(QStringLiteral("segmentPlan"))); plan && !plan->isEmpty())
        parts.append(QString::number(plan->size()) + QStringLiteral(" segmenta"));
    if (const auto keys = base::asList(data.value(QStringLiteral("usedEquipmentKeys")))) {
        // Blank keys are not counted, and a count of 0 leaves the part out.
        const auto n =
            std::count_if(keys->cbegin(), keys->cend(), [](const QVariant &k) { return !textOrEmpty(k).isEmpty(); });
        if (n > 0) parts.append(QStringLiteral("pribor: ") + QString::number(n) + QStringLiteral(" lockova"));
    }
    if (const auto messages = base::asMap(data.value(QStringLiteral("chat_messages")));
        messages && !messages->isEmpty())
        parts.append(QStringLiteral("chat: ") + QString::number(messages->size()) + QStringLiteral(" poruka"));
    return parts.join(QString::fromUtf8(" • "));
}

QString approvalContextLabel(const QVariantMap &data, bool isHealth) {
    // The health card queue reports on the consultation and the consultation queue on the health
    // card, so each card tells how the approval it does not handle stands.
    const QString other = isHealth ? QStringLiteral("consultation") : QStringLiteral("health_card");
    if (!needsApproval(data, other)) return {};
    QString status = reviewStatus(data, other);
    if (status.isEmpty()) status = QStringLiteral("pending");
    return (isHealth ? QStringLiteral("Konsultacija") : QStringLiteral("Medicinski karton")) + QStringLiteral(": ") +
           status;
}

// The name is asked for first, then the e-mail; "Klijent" appears when neither is set.
QString approvalClientText(const QVariantMap &data) {
    const QVariant v = base::firstNonNull(data, {"clientName", "clientEmail"});
    return base::isNone(v) ? QStringLiteral("Klijent") : base::textForm(v);
}

// The submission is stored under the reservation's own id, so no query is needed.
QCoro::Task<QVariantList> loadHealthCardAnswers(docs::Firestore &firestore, base::BusinessPath business,
                                                QString reservationId) {
    const docs::DocumentReference ref =
        firestore.doc(business.documentPath(QStringLiteral("health_card_submissions/") + reservationId));
    auto reading = ref.get();
    const docs::DocumentSnapshot snapshot = co_await std::move(reading);
    QVariantList answers;
    // Entries that are not maps are dropped here; HealthCardAnswers::load() depends on it when it
    // unpacks each answer without a check.
    if (snapshot.exists())
        if (const auto list = base::asList(snapshot.data().value(QStringLiteral("answers"))))
            for (const QVariant &e : *list)
                if (base::asMap(e)) answers.append(e);
    co_return answers;
}

}  // namespace calendar
