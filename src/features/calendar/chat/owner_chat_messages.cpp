/*
 * Turns the loosely typed data of a reservation into what the chat shows. Reading goes from the
 * stored map to a list of messages sorted by time, and buildChatItems then relies on that order to
 * place date separators and groups. The remaining functions answer small questions about the
 * reservation and the wording, and the read mark alone keeps state between calls.
 */
#include "features/calendar/chat/owner_chat_messages.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_chat_ids.h"

#include <QtCore/QLocale>
#include <QtCore/QUrl>

#include <algorithm>

namespace calendar {

namespace {

QString trimmedText(const QVariant &v) { return base::isNone(v) ? QString() : base::textForm(v).trimmed(); }

// Strict on purpose: a stored 1 or the text "true" does not count, and neither does a missing key.
bool exactlyTrue(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Text that is not wholly a decimal number, or that does not fit 64 bits, gives none instead of 0.
std::optional<qint64> integerText(const QString &text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

QDateTime OwnerChatMessages::unreadableTime() { return QDateTime(QDate(1970, 1, 1), QTime(0, 0)); }

// Each accepted form ends up in local time, because the day of a message, and so its date
// separator, is taken from this value.
std::optional<QDateTime> OwnerChatMessages::readTime(const QVariant &value) {
    if (const auto ts = docs::asTimestamp(value)) return QDateTime::fromMSecsSinceEpoch(ts->toMillis());
    if (docs::isDateTime(value)) return value.toDateTime().toLocalTime();
    if (docs::isInteger(value)) return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // Date forms are tried before the plain number. A text with an offset is converted to
        // local time, one without is taken as local already.
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
        if (parsed.isValid()) return parsed.toLocalTime();
        if (const auto ms = integerText(text)) return QDateTime::fromMSecsSinceEpoch(*ms);
    }
    return std::nullopt;
}

QList<ChatMsg> OwnerChatMessages::read(const QVariantMap &reservationData) {
    QList<ChatMsg> out;
    const std::optional<QVariantMap> messages = base::asMap(reservationData.value(QStringLiteral("chat_messages")));
    if (!messages) return out;
    for (auto it = messages->cbegin(); it != messages->cend(); ++it) {
        const std::optional<QVariantMap> entry = base::asMap(it.value());
        if (!entry) continue;
        ChatMsg m;
        // The map's key is the message id; the entry itself is not asked for one.
        m.id = it.key();
        m.text = trimmedText(entry->value(QStringLiteral("text")));
        m.imageUrl = trimmedText(entry->value(QStringLiteral("imageUrl")));
        const QVariant sender = entry->value(QStringLiteral("sender"));
        // The sender is not trimmed, unlike the text and the address, so "owner " with a space
        // would be shown as the client.
        m.sender = base::isNone(sender) ? QString() : base::textForm(sender);
        m.createdAt = readTime(entry->value(QStringLiteral("createdAt"))).value_or(unreadableTime());
        if (m.text.isEmpty() && m.imageUrl.isEmpty()) continue;
        out.append(m);
    }
    // The map yields its entries in key order, and the stable sort keeps that order for equal
    // times, so the list does not jump between reads. Messages with an unreadable time share one
    // early date and gather under its separator.
    std::stable_sort(out.begin(), out.end(),
                     [](const ChatMsg &a, const ChatMsg &b) { return a.createdAt < b.createdAt; });
    return out;
}

// Two owner messages and then one from the client, all on one day, give: separator, gap 10,
// message, gap 4, message, gap 10, message, gap 10.
QList<ChatItem> OwnerChatMessages::buildChatItems(const QList<ChatMsg> &messages) {
    QList<ChatItem> items;
    std::optional<QDate> pillDay;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMsg &m = messages[i];
        const QDate day = m.createdAt.date();
        // The day is optional so that the first message always gets a separator.
        if (!pillDay || *pillDay != day) {
            pillDay = day;
            ChatItem pill;
            pill.kind = ChatItem::Kind::DatePill;
            pill.day = day;
            items << pill;
            ChatItem gap;
            gap.gap = 10;
            items << gap;
        }
        // A group needs the same sender and the same day, so a date separator never falls inside
        // one. Comparing with the direct neighbours is enough because the list is in order.
        const auto sameGroup = [&](const ChatMsg &other) {
            return other.createdAt.date() == day && other.sender == m.sender;
        };
        ChatItem row;
        row.kind = ChatItem::Kind::Message;
        row.message = m;
        row.isFirstInGroup = i == 0 || !sameGroup(messages[i - 1]);
        row.isLastInGroup = i + 1 == messages.size() || !sameGroup(messages[i + 1]);
        items << row;
        ChatItem gap;
        gap.gap = row.isLastInGroup ? 10 : 4;
        items << gap;
    }
    return items;
}

std::optional<ChatReservationIdentity> OwnerChatMessages::parseReservationIdentity(const QString &reservationPath) {
    const std::optional<booking::ReservationChatPath> pieces =
        booking::ReservationChatPath::readPieces(reservationPath);
    if (!pieces) return std::nullopt;
    return ChatReservationIdentity{pieces->business(), pieces->reservationId()};
}

bool OwnerChatMessages::isConsultation(const QVariantMap &data, const QVariantMap &fallback) {
    // The two maps are joined by "or": a false in the data does not override a true in the
    // fallback.
    return exactlyTrue(data, QStringLiteral("consultation")) || exactlyTrue(fallback, QStringLiteral("consultation"));
}

bool OwnerChatMessages::isServiceOnDemand(const QVariantMap &data, const QVariantMap &fallback) {
    return exactlyTrue(data, QStringLiteral("serviceOnDemand")) ||
           exactlyTrue(fallback, QStringLiteral("serviceOnDemand"));
}

bool OwnerChatMessages::useLocalChatLabels(const QString &localeName) {
    // Both separators are cut, so "sr_RS" and "sr-Latn-RS" each give "sr".
    QString code = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    // Deprecated language codes in their current form.
    if (code == QLatin1String("sh")) code = QStringLiteral("sr");
    return code == QLatin1String("sr") || code == QLatin1String("bs") || code == QLatin1String("hr");
}

QString OwnerChatMessages::chatDeleteLabel(bool local) {
    return local ? QString::fromUtf8("Obriši") : QStringLiteral("Delete");
}

QString OwnerChatMessages::chatDeleteTitle(bool local) {
    return local ? QString::fromUtf8("Obriši poruku?") : QStringLiteral("Delete message?");
}

QString OwnerChatMessages::chatDeleteBody(bool local, bool hasImage) {
    if (hasImage) {
        return local ? QString::fromUtf8("Ovo će obrisati poruku i ukloniti sliku sa Cloudflare-a.")
                     : QStringLiteral("This will also delete the image from Cloudflare.");
    }
    return local ? QString::fromUtf8("Ova radnja se ne može poništiti.")
                 : QStringLiteral("This action cannot be undone.");
}

bool OwnerChatReadMark::take(const QString &reservationPath, qint64 ownerUnread) {
    // A call without unread messages is not remembered, so the same reservation can still be
    // marked once some arrive. Asking and remembering are one step: a second call for the same
    // path gives false.
    if (ownerUnread <= 0 || m_marked.contains(reservationPath)) return false;
    m_marked.append(reservationPath);
    return true;
}

}  // namespace calendar
