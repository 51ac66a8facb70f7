/*
 * Converts values between the form callers send and the form the server holds, with times carried
 * as one-key marker maps. Decoding and encoding rebuild nested maps and lists recursively and
 * leave scalars other than times as they are. The JSON writer walks the same shapes but puts text
 * straight into the caller's buffer, adding only at its end; types it has no case for are encoded
 * first and then go through the Qt JSON classes. No state is kept between calls.
 */
#include "cloud/functions/callable_values.h"

#include "cloud/store/document_blob.h"
#include "platform/docs/model/value.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>
#include <QtCore/QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace cloud {

namespace {

// Only a map whose one member is the marker with a finite number counts as a time value, so
// that a caller's own data with such a key among others stays as it was sent.
std::optional<docs::Timestamp> markedTimestamp(const QVariantMap &map) {
    if (map.size() != 1) return std::nullopt;
    const auto it = map.constFind(CallableValues::kTimestampKey);
    if (it == map.constEnd()) return std::nullopt;
    if (docs::isInteger(*it)) return docs::Timestamp::fromMillis(it->toLongLong());
    if (docs::isDouble(*it)) {
        const double ms = it->toDouble();
        // The bound keeps the cast below inside qint64, whose limit is about 9.22e18; converting a
        // double beyond that limit would be undefined. A value outside the bound leaves the map as
        // plain data.
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) return std::nullopt;
        // Rounds toward the past on both sides of the epoch: 1.9 becomes 1 and -1.5 becomes -2,
        // where the bare cast would give -1.
        return docs::Timestamp::fromMillis(static_cast<qint64>(std::floor(ms)));
    }
    return std::nullopt;
}

}  // namespace

QVariant CallableValues::decode(const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // The marker test comes before the walk, since a marker is itself a map and would
        // otherwise be copied as one.
        if (const auto ts = markedTimestamp(map)) return QVariant::fromValue(*ts);
        QVariantMap out;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) out.insert(it.key(), decode(it.value()));
        return out;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant &element : value.toList()) out.append(decode(element));
        return out;
    }
    return value;
}

QVariant CallableValues::encode(const QVariant &value) {
    if (const auto ts = docs::asTimestamp(value)) return QVariantMap{{kTimestampKey, ts->toMillis()}};
    if (docs::isDateTime(value)) return QVariantMap{{kTimestampKey, value.toDateTime().toMSecsSinceEpoch()}};
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        QVariantMap out;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) out.insert(it.key(), encode(it.value()));
        return out;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant &element : value.toList()) out.append(encode(element));
        return out;
    }
    return value;
}

namespace {

// A text as a JSON string: ASCII goes straight in (most report texts), the rest through UTF-8.
void appendText(QByteArray &out, const QString &text) {
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        // One such character sends the whole text through the escaping path; nothing has been
        // appended yet, so returning here leaves no half-written string.
        if (c >= 0x80 || c < 0x20 || c == u'"' || c == u'\\') {
            appendJsonString(out, text.toUtf8());
            return;
        }
    }
    const qsizetype at = out.size();
    out.resize(at + n + 2);  // grows the way appending does
    char *d = out.data() + at;
    *d++ = '"';
    for (qsizetype i = 0; i < n; ++i) *d++ = char(p[i].unicode());
    *d = '"';
}

void appendInteger(QByteArray &out, qint64 v) {
    // The longest qint64 text, -9223372036854775808, has 20 characters, so to_chars cannot run out
    // of room and its error code needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end - digits);
}

}  // namespace

void CallableValues::appendJson(QByteArray &out, const QVariant &value) {
    // The key is spelled out here and for QDateTime below, so a change of kTimestampKey must reach
    // both literals, or encode and appendJson would disagree.
    if (const auto ts = docs::asTimestamp(value)) {
        out += "{\"__firestoreTimestampMs\":" + QByteArray::number(ts->toMillis()) + '}';
        return;
    }
    if (docs::isDateTime(value)) {
        out += "{\"__firestoreTimestampMs\":" + QByteArray::number(value.toDateTime().toMSecsSinceEpoch()) + '}';
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: out += "null"; return;
    case QMetaType::Bool: out += value.toBool() ? "true" : "false"; return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong: appendInteger(out, value.toLongLong()); return;
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Above the qint64 maximum the number goes out as a double and keeps only 53 significant
        // bits: 2^63 + 1 is written as 2^63.
        if (u <= qulonglong(std::numeric_limits<qint64>::max())) appendInteger(out, qint64(u));
        else out += QByteArray::number(double(u), 'g', QLocale::FloatingPointShortest);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d)) out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        else out += "null";
        return;
    }
    // The case label proves the stored type, which makes the cast of constData() valid and spares
    // a copy; the list and map cases rely on the same pairing.
    case QMetaType::QString: appendText(out, *static_cast<const QString *>(value.constData())); return;
    case QMetaType::QStringList: {
        out += '[';
        bool first = true;
        for (const QString &s : value.toStringList()) {
            if (!first) out += ',';
            first = false;
            appendText(out, s);
        }
        out += ']';
        return;
    }
    case QMetaType::QVariantList: {
        out += '[';
        bool first = true;
        for (const QVariant &element : *static_cast<const QVariantList *>(value.constData())) {
            if (!first) out += ',';
            first = false;
            appendJson(out, element);
        }
        out += ']';
        return;
    }
    case QMetaType::QVariantMap: {
        out += '{';
        bool first = true;
        const QVariantMap &map = *static_cast<const QVariantMap *>(value.constData());
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!first) out += ',';
            first = false;
            appendText(out, it.key());
            out += ':';
            appendJson(out, it.value());
        }
        out += '}';
        return;
    }
    default: {
        // Anything else as the JSON classes write it (a hash, bytes, a value of another type).
        const QByteArray one =
            QJsonDocument(QJsonArray{QJsonValue::fromVariant(encode(value))}).toJson(QJsonDocument::Compact);
        // A JSON document needs an array or object at its top, hence the one-element array;
        // cutting its brackets turns [5] into 5.
        out += QByteArrayView(one).sliced(1, one.size() - 2);
        return;
    }
    }
}

}  // namespace cloud
