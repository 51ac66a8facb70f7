/*
 * Writes and reads the application's reservation links. parse() works as a chain of checks, from
 * the link's form through scheme and host to the ids, and the first one that fails sets the
 * problem and returns. Values are percent-decoded before the ids are checked, so an encoded
 * separator is caught too. build() writes only the focus form.
 */
#include "features/notifications/reservation_focus_link.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace notifications {

namespace {

// The value of a query key, decoded as a form value ("+" is a blank); "" when absent.
QString queryValue(const QUrlQuery &query, const QString &key) {
    QString raw = query.queryItemValue(key, QUrl::PrettyDecoded);
    // Must come before decoding: "a+b" becomes "a%20b" and then "a b", while a plus sent as "%2B"
    // is still encoded here and survives.
    raw.replace(u'+', QStringLiteral("%20"));
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

std::optional<QDateTime> startAtOf(const QString &text) {
    bool ok = false;
    const qint64 ms = text.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    // The range a date-time can hold (about 275,000 years either side of 1970).
    constexpr qint64 limit = 8640000000000000LL;
    // Checked before the conversion, so an out-of-range number never reaches QDateTime.
    if (ms > limit || ms < -limit) return std::nullopt;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    if (!at.isValid()) return std::nullopt;
    return at;
}

}  // namespace

QString ReservationFocusLink::build(const base::BusinessPath &business, const QString &reservationDocId,
                                    const QDateTime &startAt) {
    const auto component = [](const QString &id) {
        // An id "a b&c" is written as "a%20b%26c", so it can't end its query item early.
        return QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArrayLiteral("!*'()")));
    };
    return scheme + QStringLiteral("://") + focusHost + QStringLiteral("?cityCollection=") +
           component(business.cityCollection()) + QStringLiteral("&businessId=") + component(business.businessId()) +
           QStringLiteral("&reservationDocId=") + component(reservationDocId) + QStringLiteral("&startAt=") +
           QString::number(startAt.toMSecsSinceEpoch());
}

bool ReservationFocusLink::isSafeId(const QString &id) {
    // A single dot is allowed: "a.b" passes and "a..b" does not.
    return !id.isEmpty() && !id.contains(u'/') && !id.contains(u'?') && !id.contains(u'#') &&
           !id.contains(QLatin1String(".."));
}

ReservationFocusLink ReservationFocusLink::parse(const QString &link) {
    ReservationFocusLink out;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) {
        out.problem = Problem::ParseError;
        out.error = url.errorString();
        return out;
    }
    if (url.scheme().toLower() != scheme) {
        out.problem = Problem::OtherScheme;
        return out;
    }
    const QString host = url.host().toLower();
    if (host == detailsHost) out.kind = Kind::Details;
    else if (host == focusHost) out.kind = Kind::Focus;
    else {
        out.problem = Problem::OtherHost;
        return out;
    }
    const QUrlQuery query(url);
    const QString cityCollection = queryValue(query, QStringLiteral("cityCollection"));
    const QString businessId = queryValue(query, QStringLiteral("businessId"));
    // Filled before the checks, so a refused link can still carry an id; look at isValid() first.
    out.reservationDocId = queryValue(query, QStringLiteral("reservationDocId"));
    if (cityCollection.isEmpty() || businessId.isEmpty() || out.reservationDocId.isEmpty()) {
        out.problem = Problem::MissingParams;
        return out;
    }
    if (!isSafeId(cityCollection) || !isSafeId(businessId) || !isSafeId(out.reservationDocId)) {
        out.problem = Problem::UnsafeParams;
        return out;
    }
    out.business = base::BusinessPath::fromCityCollection(cityCollection, businessId);
    // A startAt that can't be read leaves the link valid, just without a time; the details form
    // ignores the key.
    if (out.kind == Kind::Focus && query.hasQueryItem(QStringLiteral("startAt")))
        out.startAt = startAtOf(queryValue(query, QStringLiteral("startAt")));
    return out;
}

}  // namespace notifications
