#include "shared/booking/stored_value.h"

#include "platform/docs/model/value.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <cmath>

namespace booking {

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
