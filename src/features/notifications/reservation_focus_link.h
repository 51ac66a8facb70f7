#pragma once

#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace notifications {

// The application's deep link to a reservation:
//   zentavodesk://reservation_slots_focus?cityCollection=…&businessId=…&reservationDocId=…&startAt=<ms>
//   zentavodesk://reservation_slots_details?cityCollection=…&businessId=…&reservationDocId=…
// The three ids end up in document paths and in a router location, so an id holding "/", "?",
// "#" or ".." is refused: a link must not be able to point the desk at another document or page.
struct ReservationFocusLink {
    enum class Kind { Focus, Details };
    enum class Problem {
        None,
        ParseError,     // not a link at all
        OtherScheme,    // not "zentavodesk"
        OtherHost,      // neither of the two forms
        MissingParams,  // one of the three ids is empty
        UnsafeParams,   // one of the three ids holds a path or query separator
    };

    static inline const QString scheme = QStringLiteral("zentavodesk");
    static inline const QString focusHost = QStringLiteral("reservation_slots_focus");
    static inline const QString detailsHost = QStringLiteral("reservation_slots_details");

    Kind kind = Kind::Focus;
    base::BusinessPath business;  // "cityCollection" and "businessId"
    QString reservationDocId;
    // Focus form only: "startAt" as milliseconds since the epoch, in local time; none when it
    // is absent, not a whole number, or outside the range of a date-time.
    std::optional<QDateTime> startAt;

    Problem problem = Problem::None;
    QString error;  // the parse error, for ParseError

    bool isValid() const { return problem == Problem::None; }

    static ReservationFocusLink parse(const QString &link);
    // The focus link of a reservation: each id percent-encoded as a URI component (UTF-8, upper-case
    // hex; letters, digits and - _ . ! ~ * ' ( ) kept), "startAt" in whole epoch milliseconds.
    static QString build(const base::BusinessPath &business, const QString &reservationDocId, const QDateTime &startAt);
    // An id the desk may use: not empty, and none of "/", "?", "#", "..".
    static bool isSafeId(const QString &id);
};

}  // namespace notifications
