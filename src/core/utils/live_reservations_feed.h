#pragma once

// The app-wide live reservations of the attached business, as features that may not include the
// calendar see them (the desktop notifications, the home page's overview). The calendar's
// listener implements it; the bootstrap registers it (ctx.get<core::LiveReservationsFeed>()).

#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace core {

// One active reservation document: its id, its parsed start and the document's data.
struct LiveReservation {
    QString id;
    std::optional<QDateTime> start;
    QVariantMap data;
};

class LiveReservationsFeed {
public:
    virtual ~LiveReservationsFeed() = default;

    // The attached business, its city collection and id (none when detached).
    virtual const std::optional<base::BusinessPath> &business() const = 0;
    // Whether `business` is the attached one (the same city collection and id).
    bool serves(const base::BusinessPath &business) const {
        const std::optional<base::BusinessPath> &attached = this->business();
        return attached && attached->cityCollection() == business.cityCollection() &&
               attached->businessId() == business.businessId();
    }
    // True from an attach until its first snapshot is applied.
    virtual bool loading() const = 0;
    // The active reservations, in the listener's order.
    virtual QList<LiveReservation> activeReservations() const = 0;
    // The reservations of any status that start on the local day of `day`.
    virtual QList<LiveReservation> reservationsOfDay(const QDateTime &day) const = 0;
    // Tells its listeners after every applied snapshot, attach and detach.
    virtual platform::ChangeNotifier &feedNotifier() = 0;
};

}  // namespace core
