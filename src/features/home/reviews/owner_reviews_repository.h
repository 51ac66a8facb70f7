#pragma once

// The clients' reviews of one business, as the reviews service stores them below the business
// document ("meta/reviews_meta" and "meta/reviews_batch_<n>"), and the owner's reply, which the
// server function "upsertOwnerReviewReply" writes.

#include "core/auth/store_context.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace docs {
class Firestore;
}

namespace home {

struct OwnerReviewMeta {
    double averageRating = 0;
    qint64 totalReviews = 0;
    qint64 latestBatch = 0;

    // Numbers as stored (absent or null: 0); another kind fails (base::AppError).
    static OwnerReviewMeta fromMap(const QVariantMap &map);
};

struct OwnerReviewItem {
    QString reviewId;
    qint64 reviewBatch = 0;
    QString clientName = QStringLiteral("Gost");
    QString text;
    QString businessName;
    double averageRating = 0;
    qint64 serviceRating = 0;
    qint64 professionalismRating = 0;
    qint64 ambienceRating = 0;
    bool hasReply = false;
    QString replyText;
    QDateTime createdAt;
    std::optional<QDateTime> replyUpdatedAt;

    static OwnerReviewItem fromMap(const QVariantMap &map, qint64 batch);
    // The avatar's letters: the first characters of the first two words, upper-cased ("?" for a
    // name of blanks).
    static QString initials(const QString &name);
};

struct OwnerReviewsBundle {
    OwnerReviewMeta meta;
    QList<OwnerReviewItem> items;  // newest first
};

class OwnerReviewsRepository {
public:
    static inline const QString kReplyFunction = QStringLiteral("upsertOwnerReviewReply");

    explicit OwnerReviewsRepository(docs::Firestore &firestore) : m_firestore(firestore) {}

    // The meta document, then batches 1 to its "latestBatch" one after another (missing ones
    // skipped). A read failure or a stored value of the wrong kind fails the whole load.
    QCoro::Task<OwnerReviewsBundle> loadBusinessReviews(base::BusinessPath business) const;
    // Sends the trimmed reply through the platform's functions client; completes on success.
    static QCoro::Task<> submitReply(core::StoreContext store, OwnerReviewItem review, QString replyText);

    // A rating with one decimal, or "-" when it is not above 0.
    static QString formatRating(double rating);
    // What the reply sheet shows of a failed reply.
    static QString replyFailureText(const std::exception &e);

private:
    docs::Firestore &m_firestore;
};

}  // namespace home
