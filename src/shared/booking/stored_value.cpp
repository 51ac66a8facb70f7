#include "shared/booking/stored_value.h"

#include "platform/docs/model/value.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <cmath>

namespace booking {

namespace {

QString doubleText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == std::trunc(d) && std::fabs(d) < 1e21) {
        return QString::number(d, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString textForm(const QVariant &v) {
    if (docs::isAbsent(v) || docs::isNull(v)) return {};
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (docs::isInteger(v)) return QString::number(v.toLongLong());
    if (docs::isDouble(v)) return doubleText(v.toDouble());
    if (docs::isTimestamp(v)) {
        const auto ts = *docs::asTimestamp(v);
        return QStringLiteral("Timestamp(seconds=%1, nanoseconds=%2)").arg(ts.seconds).arg(ts.nanoseconds);
    }
    if (docs::isDateTime(v)) return v.toDateTime().toString(Qt::ISODateWithMs);
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &e : v.toList()) parts << textForm(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) parts << it.key() + QStringLiteral(": ") + textForm(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return v.toString();
}

bool isNumber(const QVariant &v) { return docs::isInteger(v) || docs::isDouble(v); }

std::optional<qint64> truncatedNumber(const QVariant &v) {
    if (docs::isInteger(v)) return v.toLongLong();
    if (docs::isDouble(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    return std::nullopt;
}

std::optional<qint64> parseDecimalInt(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) i = 1;
    if (i >= t.size()) return std::nullopt;
    for (int j = i; j < t.size(); ++j) {
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return std::nullopt;
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

namespace {

// The system zone's offset from UTC at an instant. Offsets change only at transitions, which
// fall on quarter hours, so one lookup serves every instant of its quarter hour.
int localOffsetAt(qint64 ms) {
    static thread_local const QTimeZone zone = QTimeZone::systemTimeZone();
    static thread_local QHash<qint64, int> offsets;
    constexpr qint64 quarter = 15 * 60 * 1000;
    const qint64 bucket = ms >= 0 ? ms / quarter : -((-ms + quarter - 1) / quarter);
    const auto it = offsets.constFind(bucket);
    if (it != offsets.cend()) return *it;
    if (offsets.size() > 200000) offsets.clear();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(bucket * quarter, Qt::UTC);
    const int offset = zone.isValid() ? zone.offsetFromUtc(at) : at.toLocalTime().offsetFromUtc();
    offsets.insert(bucket, offset);
    return offset;
}

// A wall-clock reading in the local zone, without another conversion when it is one already.
QDateTime wallClock(const QDateTime &dt) {
    if (dt.timeSpec() == Qt::LocalTime || !dt.isValid()) return dt;
    const qint64 ms = dt.toMSecsSinceEpoch();
    const int offset = localOffsetAt(ms);
    if (dt.timeSpec() == Qt::OffsetFromUTC && dt.offsetFromUtc() == offset) return dt;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
}

}  // namespace

QDateTime localDateTimeFromMs(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::OffsetFromUTC, localOffsetAt(msSinceEpoch));
}

int localMinuteOfDay(const QDateTime &dt) {
    const QTime t = wallClock(dt).time();
    return t.hour() * 60 + t.minute();
}

QDate localDate(const QDateTime &dt) { return wallClock(dt).date(); }

std::optional<QDateTime> timestampOrDateTime(const QVariant &v) {
    if (const auto ts = docs::asTimestamp(v)) return ts->toDateTime();
    if (docs::isDateTime(v)) return v.toDateTime();
    return std::nullopt;
}

std::optional<QDateTime> timestampOrWallClock(const QVariant &v) {
    if (const auto ts = docs::asTimestamp(v)) return localDateTimeFromMs(ts->toMillis());
    if (docs::isDateTime(v)) return v.toDateTime();
    return std::nullopt;
}

}  // namespace booking
