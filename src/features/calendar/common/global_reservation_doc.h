#pragma once

// One reservation document as the live listener keeps it, and the statuses that count as
// active (drawn on the calendar, counted by the screens).

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

struct GlobalReservationDoc {
    QString id;
    QVariantMap data;  // the listener's own copy, with the normalised status written into it
    std::optional<QDateTime> startAt;
    QDateTime sortAt;
    QString status;
};

// The eleven statuses that count as active, compared exactly.
struct ActiveReservationStatuses {
    static const QSet<QString> &all();
    static bool contains(const QString &status) { return all().contains(status); }
};

namespace detail {

// A time stamp's instant, a date-time unchanged, an integer of milliseconds since the epoch,
// a text as an ISO-8601 date-time or else as milliseconds; none otherwise. Local time.
std::optional<QDateTime> timeLikeToLocal(const QVariant &value);
// None gives the empty text; anything else its text form, trimmed and lower-cased, with
// "no-show" read as "no_show".
QString normalizeStatus(const QVariant &value);
// The listener's parse of one document; none for a document without data or one that starts
// before `startDay` (a local day; none watches every day).
std::optional<GlobalReservationDoc> parseDoc(const QString &id, const std::optional<QVariantMap> &data,
                                             const std::optional<QDate> &startDay);
// The same with the start day's local midnight given in milliseconds since the epoch (the
// listener computes it once per snapshot).
std::optional<GlobalReservationDoc> parseDocFromMidnight(const QString &id, const std::optional<QVariantMap> &data,
                                                         const std::optional<qint64> &startMidnightMs);

}  // namespace detail

}  // namespace calendar
