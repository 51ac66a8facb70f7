/*
 * Keeps the point chosen in the picker and replaces it with the device's position on request.
 * goMyLocation() runs locate(), which settles the permission first and then reads the position,
 * and ends in either a message or setPos(). MapPoint brings coordinates into range and converts
 * them from and to field text.
 */
#include "features/settings/business_profile/map_picker_state.h"

#include "features/settings/business_profile/business_profile_state.h"
#include "platform/desktop/geolocation.h"
#include "platform/tasks/task_failures.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace settings::detail {

namespace {

// Where the device is, asked once the user allows it.
struct Located {
    bool refused = false;  // the user does not allow it
    std::optional<MapPoint> found;
};

// It receives the geolocation and not the picker state, so nothing in it depends on that state
// still existing during the waits.
QCoro::Task<Located> locate(platform::Geolocation *geo) {
    using Permission = platform::Geolocation::Permission;
    Located located;
    Permission permission = co_await geo->checkPermission();
    // Only Denied leads to a request. DeniedForever goes straight to the refusal below without
    // asking.
    if (permission == Permission::Denied) permission = co_await geo->requestPermission();
    if (permission == Permission::Denied || permission == Permission::DeniedForever) {
        located.refused = true;
    } else {
        const platform::Geolocation::Position p = co_await geo->currentPosition();
        located.found = MapPoint::normalised(p.latitude, p.longitude);
    }
    co_return located;
}

}  // namespace

MapPoint MapPoint::normalised(double latitude, double longitude) {
    MapPoint p;
    p.latitude = std::clamp(latitude, -90.0, 90.0);
    p.longitude = longitude;
    // A longitude already in range is kept exactly. Others wrap: 190 gives 370, remainder 10, so
    // -170; -190 gives -10, raised to 350, so 170. 180 itself becomes -180.
    if (longitude < -180 || longitude >= 180) {
        double m = std::fmod(longitude + 180, 360.0);
        if (m < 0) m += 360;
        p.longitude = m - 180;
    }
    return p;
}

// Each field falls back to its own default when it does not parse, so one valid coordinate is kept
// beside a default one.
MapPoint MapPoint::fromFields(const QString &latitude, const QString &longitude) {
    return normalised(BusinessProfileState::tryParseDouble(latitude).value_or(44.7722),
                      BusinessProfileState::tryParseDouble(longitude).value_or(17.191));
}

// Six fixed decimals, so 17.191 shows as "17.191000".
QString MapPoint::fieldText(double value) { return QString::number(value, 'f', 6); }

MapPickerState::MapPickerState(MapPoint initial, platform::Geolocation &geolocation,
                               std::shared_ptr<const l10n::AppLocalizations> l10n, QObject *parent)
    : QObject(parent), m_pos(initial), m_geolocation(geolocation), m_l10n(std::move(l10n)) {}

void MapPickerState::setPos(const MapPoint &point) {
    m_pos = point;
    emit posChanged();
}

QString MapPickerState::coordinatesText() const {
    const QString lat = MapPoint::fieldText(m_pos.latitude), lng = MapPoint::fieldText(m_pos.longitude);
    return m_l10n->isEnglish() ? QStringLiteral("Lat: ") + lat + QStringLiteral(", Lng: ") + lng
                               : QString::fromUtf8("Širina: ") + lat + QString::fromUtf8(", Dužina: ") + lng;
}

QCoro::Task<> MapPickerState::goMyLocation() {
    QPointer<MapPickerState> self(this);
    auto locating = locate(&m_geolocation);
    const platform::Outcome<Located> located = co_await platform::outcomeOf(std::move(locating));
    if (!self) co_return;
    // The failure is tested first because the value is read only when there is none. A failure or
    // a refusal leaves the current point unchanged.
    if (located.failure)
        emit message(m_l10n->text(QString::fromUtf8("GPS greška: "), QStringLiteral("GPS error: ")) + *located.failure);
    else if (located.value->refused)
        emit message(m_l10n->text(QStringLiteral("Pristup lokaciji nije dozvoljen."),
                                  QStringLiteral("Location access is not allowed.")));
    else if (located.value->found) setPos(*located.value->found);
}

}  // namespace settings::detail
