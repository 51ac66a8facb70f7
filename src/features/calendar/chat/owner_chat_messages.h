#pragma once

// How a reservation's chat reads: its messages from the reservation document, their order, the
// rows the chat list shows (date separators, groups by sender and day), which reservation the
// chat belongs to and the labels of deleting a message.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include "shared/base/business_path.h"

#include <optional>

namespace calendar {

// One message as shown.
struct ChatMsg {
    QString id;
    QString text;         // trimmed; "" when absent
    QString imageUrl;     // trimmed; "" when absent
    QString sender;       // as stored: "owner" is the owner, anything else the client
    QDateTime createdAt;  // 1 January 1970 00:00 local time when it cannot be read

    bool isOwner() const { return sender == QLatin1String("owner"); }
    friend bool operator==(const ChatMsg &, const ChatMsg &) = default;
};

// One row of the chat list.
struct ChatItem {
    enum class Kind { DatePill, Message, Gap };
    Kind kind = Kind::Gap;
    QDate day;        // DatePill
    ChatMsg message;  // Message
    bool isFirstInGroup = false;
    bool isLastInGroup = false;
    int gap = 0;  // Gap: its height
};

// The business and reservation of a chat's path (pieces after dropping empty ones).
struct ChatReservationIdentity {
    base::BusinessPath business;
    QString reservationId;
};

class OwnerChatMessages {
public:
    // A stored timestamp, a time value, whole milliseconds since the epoch, or a text holding a
    // date and time (else whole milliseconds); none for anything else.
    static std::optional<QDateTime> readTime(const QVariant &value);
    static QDateTime unreadableTime();

    // The messages of "chat_messages" with a text or an image, oldest first.
    static QList<ChatMsg> read(const QVariantMap &reservationData);
    static QList<ChatItem> buildChatItems(const QList<ChatMsg> &messages);

    // `reservationPath` split at "/" with empty pieces dropped; none with fewer than four.
    static std::optional<ChatReservationIdentity> parseReservationIdentity(const QString &reservationPath);

    // "consultation" (or "serviceOnDemand") exactly true in `data`, else in `fallback`.
    static bool isConsultation(const QVariantMap &data, const QVariantMap &fallback);
    static bool isServiceOnDemand(const QVariantMap &data, const QVariantMap &fallback);

    // The locale's language (deprecated codes in their current form), lower-cased, is sr, bs or hr.
    static bool useLocalChatLabels(const QString &localeName);
    static QString chatDeleteLabel(bool local);
    static QString chatDeleteTitle(bool local);
    static QString chatDeleteBody(bool local, bool hasImage);
};

// Whether the chat is marked read for the owner on opening: once for each reservation a view
// shows with unread messages, so that a view reused for another reservation marks that one too.
class OwnerChatReadMark {
public:
    // True (and remembered) when `ownerUnread` > 0 and `reservationPath` was not marked yet.
    bool take(const QString &reservationPath, qint64 ownerUnread);

private:
    QList<QString> m_marked;
};

}  // namespace calendar
