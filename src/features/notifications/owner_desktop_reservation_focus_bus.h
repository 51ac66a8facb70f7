#pragma once

#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace notifications {

// The reservation to bring into view in the desktop calendar.
struct OwnerDesktopReservationFocusTarget {
    base::BusinessPath business;
    QString reservationDocId;
    std::optional<QDateTime> startAt;

    bool operator==(const OwnerDesktopReservationFocusTarget &) const = default;
};

// The app-wide focus request (one per run, in the app context): deep links put a reservation
// here and the desktop calendar listens to `current`.
class OwnerDesktopReservationFocusBus {
public:
    platform::ValueNotifier<std::optional<OwnerDesktopReservationFocusTarget>> current;

    // Sets the value to none and then to the target, so that listeners hear of it even when the
    // same target comes twice. (The name "emit" is a Qt keyword.)
    void emitTarget(const OwnerDesktopReservationFocusTarget &target);
    // Sets the value to none.
    void clear() { current.setValue(std::nullopt); }
};

}  // namespace notifications
