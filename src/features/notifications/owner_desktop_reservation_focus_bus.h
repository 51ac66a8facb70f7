#pragma once

#include "platform/ui/change_notifier.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace notifications {

// The reservation to bring into view in the desktop calendar.
struct OwnerDesktopReservationFocusTarget {
    QString cityCollection;
    QString businessId;
    QString reservationDocId;
    std::optional<QDateTime> startAt;

    bool operator==(const OwnerDesktopReservationFocusTarget &) const = default;
};

// The process-wide focus request: the calendar listens to `focus`.
class OwnerDesktopReservationFocusBus {
public:
    static platform::ValueNotifier<std::optional<OwnerDesktopReservationFocusTarget>> &focus();
    // Sets the value to none and then to the target, so that listeners hear of it even when the
    // same target comes twice. ("emit" is Qt's keyword, hence the underscore.)
    static void emit_(const OwnerDesktopReservationFocusTarget &target);
};

}  // namespace notifications
