/*
 * Reads the stored reviews of a business into typed values and sends the owner's replies to a
 * server function. A load starts with the meta document, whose batch count says which batch
 * documents to read; their entries are converted by the fromMap functions and sorted by date. The
 * small readers at the top set the policy for stored values: absent or null numbers and texts get
 * a default, while a number field of another kind throws and so ends the load. Replies do not
 * write to the documents from here, so a caller has to load again to see one.
 */
#include "features/home/reviews/owner_reviews_repository.h"

#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/functions/functions_client.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace home {

namespace {

// Declared noreturn, so the readers below can go on after the call knowing that the value is a
// number.
[[noreturn]] void wrongKind(const QString &key, const QVariant &v) {
    throw base::AppError::plain(QStringLiteral("\"%1\" nije broj: %2").arg(key, base::textForm(v)));
}

// Absent and null both give 0. A number kept as text, such as "4.5", is not converted but throws.
double realOf(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    if (base::isNone(v)) return 0;
    if (!base::isNumber(v)) wrongKind(key, v);
    return v.toDouble();
}

// As realOf(), but for whole numbers; a number that truncatedNumber() has no result for counts as
// 0.
qint64 integerOf(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    if (base::isNone(v)) return 0;
    if (!base::isNumber(v)) wrongKind(key, v);
    return base::truncatedNumber(v).value_or(0);
}

// The fallback replaces an absent or null value, not an empty text: a client name stored as ""
// stays empty and does not become "Gost".
QString textOr(const QVariantMap &m, const char *key, const QString &fallback = QString()) {
    const QVariant v = m.value(QString::fromLatin1(key));
    return base::isNone(v) ? fallback : base::textForm(v);
}

// A stored time: a time stamp or a date-time, milliseconds since the epoch, or ISO text.
std::optional<QDateTime> dateOf(const QVariant &v) {
    if (docs::isTimestamp(v))
        return QDateTime::fromMSecsSinceEpoch(v.value<docs::Timestamp>().toMillis()).toLocalTime();
    if (docs::isDateTime(v)) return v.toDateTime();
    if (base::isNumber(v)) {
        const std::optional<qint64> ms = base::truncatedNumber(v);
        if (ms) return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
        return std::nullopt;
    }
    if (base::isText(v)) {
        // Text that does not parse falls through to "no value" instead of failing the load, unlike
        // a wrong kind in a number field.
        const QDateTime parsed = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
        if (parsed.isValid()) return parsed;
    }
    return std::nullopt;
}

// The reference is taken by value, so the coroutine owns it while it waits. A missing document
// gives nullopt; a failed read throws through to the caller.
QCoro::Task<std::optional<QVariantMap>> readDoc(docs::DocumentReference ref) {
    const docs::DocumentSnapshot snap = co_await ref.get();
    if (!snap.exists()) co_return std::nullopt;
    co_return snap.data();
}

}  // namespace

OwnerReviewMeta OwnerReviewMeta::fromMap(const QVariantMap &map) {
    return {realOf(map, QStringLiteral("averageRating")), integerOf(map, QStringLiteral("totalReviews")),
            integerOf(map, QStringLiteral("latestBatch"))};
}

OwnerReviewItem OwnerReviewItem::fromMap(const QVariantMap &map, qint64 batch) {
    OwnerReviewItem item;
    item.reviewId = base::textForm(base::firstNonNull(map, {"reviewId", "id"}));
    // The batch number comes from the document that the entry was read from, not from the entry
    // itself. submitReply() sends it back together with the review id.
    item.reviewBatch = batch;
    item.clientName = textOr(map, "clientName", QStringLiteral("Gost"));
    item.text = textOr(map, "text");
    item.businessName = textOr(map, "businessName");
    item.averageRating = realOf(map, QStringLiteral("averageRating"));
    item.serviceRating = integerOf(map, QStringLiteral("serviceRating"));
    item.professionalismRating = integerOf(map, QStringLiteral("professionalismRating"));
    item.ambienceRating = integerOf(map, QStringLiteral("ambienceRating"));
    item.hasReply = base::isTrue(map.value(QStringLiteral("hasReply")));
    item.replyText = textOr(map, "replyText");
    // A review without a usable date gets the epoch, which puts it at the end of the newest-first
    // list.
    item.createdAt = dateOf(base::firstNonNull(map, {"createdAt", "createdAtMs"}))
                         .value_or(QDateTime::fromMSecsSinceEpoch(0).toLocalTime());
    item.replyUpdatedAt = dateOf(base::firstNonNull(map, {"replyUpdatedAt", "replyUpdatedAtMs"}));
    return item;
}

// For example "ana marija kovač" gives "AM", "Ana" gives "A" and a blank name gives "?".
QString OwnerReviewItem::initials(const QString &name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("?");
    QString out = parts[0].left(1);
    if (parts.size() >= 2) out += parts[1].left(1);
    return out.toUpper();
}

QCoro::Task<OwnerReviewsBundle> OwnerReviewsRepository::loadBusinessReviews(base::BusinessPath business) const {
    const QString root = business.documentPath(QStringLiteral("meta/"));
    const docs::DocumentReference metaRef = m_firestore.doc(root + QStringLiteral("reviews_meta"));
    const std::optional<QVariantMap> metaData = co_await readDoc(metaRef);
    OwnerReviewsBundle bundle;
    // A missing or empty meta document is a normal result, no reviews yet, and not an error.
    if (!metaData || metaData->isEmpty()) co_return bundle;
    bundle.meta = OwnerReviewMeta::fromMap(*metaData);
    // Batches are numbered from 1: a latestBatch of 3 reads reviews_batch_1 to reviews_batch_3,
    // and 0 reads none.
    for (qint64 n = 1; n <= bundle.meta.latestBatch; ++n) {
        const docs::DocumentReference ref =
            m_firestore.doc(root + QStringLiteral("reviews_batch_") + QString::number(n));
        const std::optional<QVariantMap> batch = co_await readDoc(ref);
        if (!batch) continue;
        const QVariant items = batch->value(QStringLiteral("items"));
        if (base::isNone(items)) continue;
        const std::optional<QVariantMap> entries = base::asMap(items);
        // An "items" value that is not a map fails the load, whereas a single entry that is not a
        // map is passed over below.
        if (!entries) throw base::AppError::plain(QStringLiteral("\"items\" nije mapa."));
        for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
            const std::optional<QVariantMap> entry = base::asMap(it.value());
            if (entry) bundle.items << OwnerReviewItem::fromMap(*entry, n);
        }
    }
    // The stable sort keeps reviews with equal dates in the order they were read, so they do not
    // change places between loads of the same data.
    std::stable_sort(bundle.items.begin(), bundle.items.end(),
                     [](const OwnerReviewItem &a, const OwnerReviewItem &b) { return a.createdAt > b.createdAt; });
    co_return bundle;
}

// Arguments are taken by value because the coroutine may outlive the caller's objects. A failed
// call throws, and replyFailureText() turns that exception into text for the user.
QCoro::Task<> OwnerReviewsRepository::submitReply(core::StoreContext store, OwnerReviewItem review, QString replyText) {
    const platform::FunctionsClient client;
    const QVariantMap data{{QStringLiteral("cityCollection"), store.citySlugCollection()},
                           {QStringLiteral("businessId"), store.businessId()},
                           {QStringLiteral("reviewId"), review.reviewId},
                           {QStringLiteral("reviewBatch"), review.reviewBatch},
                           {QStringLiteral("replyText"), replyText.trimmed()}};
    const QString name = kReplyFunction;
    co_await client.call(name, data);
}

// 4.67 gives "4.7". The test also sends NaN to "-", as it does not compare above 0.
QString OwnerReviewsRepository::formatRating(double rating) {
    return rating > 0 ? QString::number(rating, 'f', 1) : QStringLiteral("-");
}

// An error from the functions client is shown with its own message when it has one; other
// exceptions get the general sentence with their text appended.
QString OwnerReviewsRepository::replyFailureText(const std::exception &e) {
    if (const auto *f = dynamic_cast<const platform::FunctionsError *>(&e))
        return f->message().isEmpty() ? QStringLiteral("Greška pri spremanju odgovora.") : f->message();
    return QStringLiteral("Greška pri spremanju odgovora: ") + base::AppError::textOf(e);
}

}  // namespace home
