/*
 * Turns a raw reservation document into the record the listener keeps. The status is normalised
 * and written back into a copy of the data, the start is read from several time formats, and
 * documents that start before the watched day are dropped. A sort time is always filled in, so
 * that documents without a start can still be ordered.
 */
#include "features/calendar/common/global_reservation_doc.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"

namespace calendar {

// Matching is exact, so callers should pass a normalised status. Plain "cancelled" is absent and
// therefore not active, while "consultation_cancelled" is.
const QSet<QString> &ActiveReservationStatuses::all() {
    static const QSet<QString> statuses{
        QStringLiteral("pending"),
        QStringLiteral("confirmed"),
        QStringLiteral("approval_pending"),
        QStringLiteral("blocked"),
        QStringLiteral("done"),
        QStringLiteral("no_show"),
        QStringLiteral("no-show"),
        QStringLiteral("consultation_pending"),
        QStringLiteral("consultation_active"),
        QStringLiteral("consultation_done"),
        QStringLiteral("consultation_cancelled"),
    };
    return statuses;
}

namespace detail {

std::optional<QDateTime> timeLikeToLocal(const QVariant &value) {
    if (const auto ts = docs::asTimestamp(value)) return booking::localDateTimeFromMs(ts->toMillis());
    if (docs::isDateTime(value)) return value.toDateTime();
    if (docs::isInteger(value)) return booking::localDateTimeFromMs(value.toLongLong());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return std::nullopt;
        QString iso = text;
        // Lets "2024-05-01 09:30" be read as "2024-05-01T09:30"; index 10 is the place right after
        // the date.
        if (iso.size() > 10 && iso[10] == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
        QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!dt.isValid()) dt = QDateTime::fromString(iso, Qt::ISODate);
        if (dt.isValid()) return dt.toLocalTime();
        // Reached only when both date reads fail, as with "1714555800000", which is then taken as
        // milliseconds.
        if (const auto ms = base::parseIntegerText(text)) return booking::localDateTimeFromMs(*ms);
    }
    return std::nullopt;
}

QString normalizeStatus(const QVariant &value) {
    if (base::isNone(value)) return {};
    const QString s = base::textForm(value).trimmed().toLower();
    return s == QLatin1String("no-show") ? QStringLiteral("no_show") : s;
}

std::optional<GlobalReservationDoc> parseDoc(const QString &id, const std::optional<QVariantMap> &data,
                                             const std::optional<QDate> &startDay) {
    std::optional<qint64> midnight;
    // Midnight is that of the local zone, in line with the local times the start is read into.
    if (startDay) midnight = QDateTime(*startDay, QTime(0, 0)).toMSecsSinceEpoch();
    return parseDocFromMidnight(id, data, midnight);
}

std::optional<GlobalReservationDoc> parseDocFromMidnight(const QString &id, const std::optional<QVariantMap> &data,
                                                         const std::optional<qint64> &startMidnightMs) {
    if (!data) return std::nullopt;
    QVariantMap copy = *data;

    const QVariant consultation = copy.value(QStringLiteral("consultation"));
    // Only a stored boolean true counts; the text "true" or the number 1 leaves the document an
    // ordinary reservation.
    const bool isConsultation = consultation.typeId() == QMetaType::Bool && consultation.toBool();
    QVariant raw = copy.value(QStringLiteral("status"));
    if (isConsultation) {
        const QVariant cs = copy.value(QStringLiteral("consultationStatus"));
        // For a consultation its own status wins over the general one, and both fields then
        // receive the same normalised text.
        if (!base::isNone(cs)) raw = cs;
    }
    const QString status = normalizeStatus(raw);
    // Written only where it differs, so that the copy shares the document's map until then.
    const auto writeStatus = [&copy, &status](const QString &key) {
        const auto it = copy.constFind(key);
        if (it == copy.cend() || it->typeId() != QMetaType::QString || it->toString() != status)
            copy.insert(key, status);
    };
    writeStatus(QStringLiteral("status"));
    if (isConsultation) writeStatus(QStringLiteral("consultationStatus"));

    const auto startAt = timeLikeToLocal(copy.value(QStringLiteral("startAt")));
    // A start exactly at midnight is kept. A document whose start cannot be read is kept too,
    // whatever the watched day.
    if (startAt && startMidnightMs && startAt->toMSecsSinceEpoch() < *startMidnightMs) return std::nullopt;

    std::optional<QDateTime> sortAt = startAt;
    // The first readable field wins: without a start, a document with only createdAt sorts by
    // that.
    for (const char *field : {"updatedAt", "chat_updatedAt", "createdAt"}) {
        if (sortAt) break;
        sortAt = timeLikeToLocal(copy.value(QString::fromLatin1(field)));
    }
    // With no readable time at all the epoch is used, which places the document before those with
    // later times.
    if (!sortAt) sortAt = booking::localDateTimeFromMs(0);
    return GlobalReservationDoc{id, std::move(copy), startAt, *sortAt, status};
}

}  // namespace detail

}  // namespace calendar
