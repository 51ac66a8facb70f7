#include "cloud/functions/callable_values.h"

#include "platform/docs/model/value.h"

#include <cmath>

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
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) return std::nullopt;
        return docs::Timestamp::fromMillis(static_cast<qint64>(std::floor(ms)));
    }
    return std::nullopt;
}

}  // namespace

QVariant CallableValues::decode(const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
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

}  // namespace cloud
