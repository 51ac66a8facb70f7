#pragma once

// The client side of "sendBusinessAnnouncement": a short message to every client of the
// business, delivered by the server.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace home {

struct OwnerBroadcastResult {
    bool ok = false;
    std::optional<qint64> sentCount;
    std::optional<qint64> failedCount;
    std::optional<qint64> totalTokens;

    // "ok" only when it is the boolean true; the counts truncated, none when missing or null.
    // Throws base::AppError when a count holds something other than a number.
    static OwnerBroadcastResult fromMap(const QVariantMap &map);
};

class OwnerBroadcastService {
public:
    static inline const QString kFunction = QStringLiteral("sendBusinessAnnouncement");

    // Calls the function of the default region with the business path and the trimmed message.
    // The client's failures (platform::FunctionsError and others) reach the caller as they are; an
    // answer that is not a map is a base::AppError.
    QCoro::Task<OwnerBroadcastResult> sendBusinessAnnouncement(QString businessPath, QString message) const;
};

}  // namespace home
