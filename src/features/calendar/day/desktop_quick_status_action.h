#pragma once

// The entries of the calendar's quick status sheet by a reservation's current status.

#include <QtCore/QList>
#include <QtCore/QString>

namespace calendar::detail {

struct DesktopQuickStatusAction {
    QString label;
    QString status;
    friend bool operator==(const DesktopQuickStatusAction &, const DesktopQuickStatusAction &) = default;
};

// "pending": accept, deny; "confirmed": finish, no-show, cancel; every other status none.
// English labels for the English localisation, Bosnian for every other.
QList<DesktopQuickStatusAction> quickStatusActions(const QString &status, bool english);
// A time block's status ("blocked" or "block"), trimmed and lower-cased.
bool isBlockStatus(const QString &status);
// "done" and "no_show" wait until the reservation has started.
bool quickStatusEnabled(const DesktopQuickStatusAction &action, bool started);

}  // namespace calendar::detail
