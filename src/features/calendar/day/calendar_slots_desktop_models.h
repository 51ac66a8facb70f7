#pragma once

// The reservation the desktop calendar's side panel has open: its block and the document as the
// live query holds it. Every reading prefers the document and falls back to the block, so a
// reservation that left the live data still shows what its block knows.

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/details/reservation_service_details.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

class DesktopReservationDetails {
public:
    DesktopReservationDetails(ReservationBlock block, QVariantMap raw) : block(std::move(block)), raw(std::move(raw)) {}

    // Not trimmed: callers compare it trimmed and lower-cased.
    QString status() const;
    QString notes() const;
    QList<ReservationServiceDetail> serviceDetails() const;
    QStringList services() const;
    // The map elements of "services", in order.
    QList<QVariantMap> rawServices() const;
    QString clientPhone() const;
    std::optional<QString> clientId() const;

    ReservationBlock block;
    QVariantMap raw;
};

}  // namespace calendar
