#pragma once

// Small display helpers that the calendar and reservation screens share.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <optional>

namespace calendar {

// The colour of a reservation status (trimmed, any letter case): confirmed green, done blue,
// no-show red, cancelled grey, blocked near-black, everything else orange.
QColor statusColor(const QString &status);
// The name of that colour among the theme's tokens ("statusConfirmed", ...): a status pill's tone.
QString statusToken(const QString &status);

// "HH:mm" of a date-time, in its own time zone.
QString fmtHm(const QDateTime &dateTime);

// The label of a reservation that waits for the owner's approval ("approval_pending"), naming
// the reviews still pending; none for any other status.
std::optional<QString> pendingApprovalStatusLabel(const QVariantMap &data, bool uppercase = false);

namespace detail {

// A stored timestamp as a local date-time; a date-time as it is; anything else none.
std::optional<QDateTime> timestampLikeToDateTime(const QVariant &value);

// The non-null elements of a list as trimmed texts, without blanks and repeats, sorted;
// an empty list for anything that is not a list.
QStringList parseStringList(const QVariant &value);

}  // namespace detail

}  // namespace calendar
