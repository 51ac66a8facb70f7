#pragma once

// How the notifications follow a reservation link. The router that understands the links is the
// application's, which features may not name; the application hands the notifications an opener
// over it through the context (ctx.get<notifications::ReservationLinkOpener>()).

#include <QtCore/QString>

#include <functional>

namespace notifications {

struct ReservationLinkOpener {
    // True when the link was recognised and opened.
    std::function<bool(const QString &link)> open;
};

}  // namespace notifications
