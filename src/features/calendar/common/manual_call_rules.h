#pragma once

// Which reservations somebody has to call about (clients without an account, and clients the
// owner booked whose device no notification reaches), and for which day the calls are made.
// Pure functions over a reservation document or a date.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace calendar {

// True without any client account ("clientId", "clientUid" and "userId" all blank), or for an
// owner's booking ("bookingSource" "owner_app", trimmed, any case) whose "clientFCM" holds no
// token; false for a client's own booking from an account.
bool shouldShowInManualCalls(const QVariantMap &data);

// The local day whose reservations are called on `now`'s local day: the next calendar day,
// Monday from Friday and Saturday. Counted on the calendar, so days of 23 or 25 hours change
// nothing.
QDate manualCallTargetDay(const QDateTime &now);

// True when the reservation came from the outside import source: "importSource" contains
// "varnoska" or "importBatchId" begins with it (both trimmed, lower-cased). Never fails.
bool isVarnoskaImportedReservation(const QVariantMap &data);

namespace detail {

// A non-blank text, or a list or map holding one at any depth; any other value by its text
// form; none gives false.
bool hasNotificationToken(const QVariant &value);

}  // namespace detail

}  // namespace calendar
