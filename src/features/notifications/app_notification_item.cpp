/*
 * Converts a notification to and from a variant map and a JSON text. fromJson() only parses and
 * leaves the checking to fromMap(), so both readers accept the same values. toJson() does not
 * build on toMap(), so a new member has to be added to both writers and to fromMap().
 */
#include "features/notifications/app_notification_item.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

namespace notifications {

namespace {

// The widest instant a stored date may name (milliseconds either side of the epoch).
constexpr qint64 kMaxEpochMs = 8'640'000'000'000'000LL;

// Looks at the stored type, so a text such as "1500" is no number here, although QVariant could
// convert it.
bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// A missing key yields an invalid QVariant and a JSON null yields a null one; both count as
// absent.
bool isAbsent(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Writes whole doubles without a fraction, so 5.0 gives "5". Others get 17 significant digits,
// enough to read the same double back.
QString textOf(const QVariant &v) {
    if (isAbsent(v)) return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return v.toString();
}

// QJsonDocument takes just an array or object at the top, so the value is wrapped in an array and
// the two brackets are cut off again. This leaves the quoting and escaping to Qt.
QString jsonText(const QJsonValue &value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

}  // namespace

QVariantMap AppNotificationItem::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("body"), body},
            {QStringLiteral("deeplink"), deeplink},
            {QStringLiteral("createdAt"), createdAt.toMSecsSinceEpoch()},
            {QStringLiteral("isRead"), isRead},
            {QStringLiteral("data"), data}};
}

QString AppNotificationItem::toJson() const {
    const QString dataText =
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact));
    // The arg() overload with many strings fills all places in one pass, so a title that contains
    // "%3" stays as it is.
    return QStringLiteral(
               "{\"id\":%1,\"title\":%2,\"body\":%3,\"deeplink\":%4,\"createdAt\":%5,\"isRead\":%6,"
               "\"data\":%7}")
        .arg(jsonText(id), jsonText(title), jsonText(body), jsonText(deeplink),
             QString::number(createdAt.toMSecsSinceEpoch()), isRead ? QStringLiteral("true") : QStringLiteral("false"),
             dataText);
}

std::optional<AppNotificationItem> AppNotificationItem::fromMap(const QVariantMap &map) {
    AppNotificationItem item;
    item.id = textOf(map.value(QStringLiteral("id")));
    item.title = textOf(map.value(QStringLiteral("title")));
    item.body = textOf(map.value(QStringLiteral("body")));
    item.deeplink = textOf(map.value(QStringLiteral("deeplink")));

    const QVariant created = map.value(QStringLiteral("createdAt"));
    if (isAbsent(created)) {
        item.createdAt = QDateTime::fromMSecsSinceEpoch(0);
    } else {
        if (!isNumber(created)) return std::nullopt;
        const double ms = created.toDouble();
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too. It must come before the cast below, which is undefined for a double outside
        // qint64.
        if (!(ms >= -double(kMaxEpochMs) && ms <= double(kMaxEpochMs))) return std::nullopt;
        // Integers are read directly, while doubles lose their fraction: 1500.7 becomes 1500.
        const qint64 whole = created.typeId() == QMetaType::Double || created.typeId() == QMetaType::Float
                                 ? qint64(ms)
                                 : created.toLongLong();
        item.createdAt = QDateTime::fromMSecsSinceEpoch(whole);
    }

    const QVariant read = map.value(QStringLiteral("isRead"));
    // Only a real boolean true counts as read; a 1 or the text "true" leaves the item unread.
    item.isRead = read.typeId() == QMetaType::Bool && read.toBool();

    const QVariant data = map.value(QStringLiteral("data"));
    if (!isAbsent(data)) {
        if (data.typeId() != QMetaType::QVariantMap) return std::nullopt;
        item.data = data.toMap();
    }
    return item;
}

std::optional<AppNotificationItem> AppNotificationItem::fromJson(const QString &json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    // toVariantMap() also turns the nested "data" object into a QVariantMap, the one type
    // fromMap() accepts for it.
    return fromMap(doc.object().toVariantMap());
}

AppNotificationItem AppNotificationItem::copyWith() const {
    AppNotificationItem copy = *this;
    copy.isRead = true;
    return copy;
}

}  // namespace notifications
