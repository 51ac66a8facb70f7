#pragma once

// The map point picker's logic: the point it shows and confirms, made from the profile's
// coordinate fields, kept in range, and replaced by the computer's current position on request.

#include "l10n/app_localizations.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace platform {
class Geolocation;
}

namespace settings::detail {

struct MapPoint {
    double latitude = 0;
    double longitude = 0;

    // Latitude held to -90..90; longitude wrapped into -180 (inclusive) to 180 (exclusive).
    static MapPoint normalised(double latitude, double longitude);
    // From the profile's two field texts; a text that is no number gives 44.7722 or 17.191.
    static MapPoint fromFields(const QString &latitude, const QString &longitude);
    // Six decimals, as written back into the fields.
    static QString fieldText(double value);

    bool operator==(const MapPoint &) const = default;
};

class MapPickerState : public QObject {
    Q_OBJECT
public:
    MapPickerState(MapPoint initial, platform::Geolocation &geolocation,
                   std::shared_ptr<const l10n::AppLocalizations> l10n, QObject *parent = nullptr);

    const MapPoint &pos() const { return m_pos; }
    void setPos(const MapPoint &point);
    // "Širina: …, Dužina: …" / "Lat: …, Lng: …".
    QString coordinatesText() const;

    // Asks for the permission once when it is denied, then for the position.
    QCoro::Task<> goMyLocation();

signals:
    void posChanged();
    void message(const QString &text);

private:
    MapPoint m_pos;
    platform::Geolocation &m_geolocation;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
};

}  // namespace settings::detail
