#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace notifications {

// One notification of a reservation change, as kept on this computer. A value: the only change
// it ever undergoes is being read (copyWith).
struct AppNotificationItem {
    QString id{};
    QString title{};
    QString body{};
    QString deeplink{};  // "" = none
    QDateTime createdAt{};
    bool isRead = false;
    QVariantMap data{};

    // The stored members ("createdAt" as integer milliseconds since the epoch).
    QVariantMap toMap() const;
    // The stored text: one JSON object whose members keep the order id, title, body, deeplink,
    // createdAt, isRead, data (a QVariantMap would sort them).
    QString toJson() const;
    // Lenient readers: texts from any scalar, missing members as defaults; none when
    // "createdAt" or "data" has a kind that cannot be meant (a text date, a list of data) or
    // the text is no JSON object.
    static std::optional<AppNotificationItem> fromMap(const QVariantMap &map);
    static std::optional<AppNotificationItem> fromJson(const QString &json);
    // The read copy.
    AppNotificationItem copyWith() const;
};

}  // namespace notifications

Q_DECLARE_METATYPE(notifications::AppNotificationItem)
