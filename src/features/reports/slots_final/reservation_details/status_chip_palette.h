#pragma once

#include "features/reports/slots_final/reservation_details/reservation_details_models.h"

#include <QtGui/QColor>

namespace reports::detail {

// The chip colours of the reservation statuses: the Material palette's green, red, deep orange,
// grey and blue grey (the fill and the border from the base colour, the text in its shade 700).
struct StatusChipColours {
    QColor base;
    QColor text;
};
StatusChipColours statusChipColours(ReservationStatusTone tone);

}  // namespace reports::detail
