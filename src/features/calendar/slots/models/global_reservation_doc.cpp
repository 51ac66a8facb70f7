/*
 * Turns a raw reservation map into a GlobalReservationDoc with one cleaned status, a start time
 * and a time to sort by. _parseDoc settles the status first, through _normalizeStatus, then reads
 * the time fields through timeLikeToLocal, which accepts several stored forms. It changes its own
 * copy of the map, and gives nothing for missing data or for a start before the given day.
 */
#include "features/calendar/slots/models/global_reservation_doc.h"

#include "features/calendar/slots/manual/stored_value.h"
#include "platform/docs/model/value.h"

namespace reservations {

// Both spellings of no-show are listed, as this set does not pass through _normalizeStatus.
const QSet<QString> &ActiveReservationStatuses::all() {
    static const QSet<QString> statuses{
        QStringLiteral("pending"),           QStringLiteral("confirmed"),
        QStringLiteral("approval_pending"),  QStringLiteral("blocked"),
        QStringLiteral("done"),              QStringLiteral("no_show"),
        QStringLiteral("no-show"),           QStringLiteral("consultation_pending"),
        QStringLiteral("consultation_active"), QStringLiteral("consultation_done"),
        QStringLiteral("consultation_cancelled"),
    };
    return statuses;
}

namespace detail {

std::optional<QDateTime> timeLikeToLocal(const QVariant &value) {
    if (const auto ts = docs::asTimestamp(value)) return ts->toDateTime();
    if (docs::isDateTime(value)) return value.toDateTime();
    if (docs::isInteger(value)) return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return std::nullopt;
        QString iso = text;
        // Index 10 is just after the date, so "2024-05-01 09:30" becomes "2024-05-01T09:30" for
        // the ISO parser.
        if (iso.size() > 10 && iso[10] == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
        QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!dt.isValid()) dt = QDateTime::fromString(iso, Qt::ISODate);
        if (dt.isValid()) return dt.toLocalTime();
        // Text that is no ISO date can still be a whole number, read as milliseconds since the
        // epoch like a stored integer.
        if (const auto ms = booking::parseDecimalInt(text)) return QDateTime::fromMSecsSinceEpoch(*ms);
    }
    return std::nullopt;
}

QString _normalizeStatus(const QVariant &value) {
    if (docs::isNull(value) || docs::isAbsent(value)) return {};
    const QString s = booking::textForm(value).trimmed().toLower();
    return s == QLatin1String("no-show") ? QStringLiteral("no_show") : s;
}

std::optional<GlobalReservationDoc> _parseDoc(const QString &id, const std::optional<QVariantMap> &data,
                                              const std::optional<QDate> &startDay) {
    if (!data) return std::nullopt;
    QVariantMap copy = *data;

    const QVariant consultation = copy.value(QStringLiteral("consultation"));
    const bool isConsultation = consultation.typeId() == QMetaType::Bool && consultation.toBool();
    QVariant raw = copy.value(QStringLiteral("status"));
    if (isConsultation) {
        const QVariant cs = copy.value(QStringLiteral("consultationStatus"));
        // A consultation's own status replaces the general one, unless it is null or absent.
        if (!docs::isNull(cs) && !docs::isAbsent(cs)) raw = cs;
    }
    const QString status = _normalizeStatus(raw);
    copy.insert(QStringLiteral("status"), status);
    if (isConsultation) copy.insert(QStringLiteral("consultationStatus"), status);

    const auto startAt = timeLikeToLocal(copy.value(QStringLiteral("startAt")));
    // Midnight itself is kept: for 10 May, a start at 23:45 on 9 May drops the document. One
    // without a readable start stays.
    if (startAt && startDay && *startAt < QDateTime(*startDay, QTime(0, 0))) return std::nullopt;

    std::optional<QDateTime> sortAt = startAt;
    // Without a start, the first readable field in this order gives the sort time; if none is, the
    // epoch does, and startAt stays empty.
    for (const char *field : {"updatedAt", "chat_updatedAt", "createdAt"}) {
        if (sortAt) break;
        sortAt = timeLikeToLocal(copy.value(QString::fromLatin1(field)));
    }
    return GlobalReservationDoc{id, std::move(copy), startAt,
                                sortAt.value_or(QDateTime::fromMSecsSinceEpoch(0)), status};
}

}  // namespace detail

}  // namespace reservations
