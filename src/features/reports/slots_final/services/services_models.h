#pragma once

// The services section: takings per service (highest first) with the days (earliest first).

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

struct ServiceDayRow {
    QString day;
    double revenue = 0;  // "km", else "totalKm"
    static std::optional<ServiceDayRow> fromAny(const QVariant &value);
};

struct ServiceRow {
    QString serviceName;
    double revenue = 0;  // "totalKm", else "km"
    QList<ServiceDayRow> days;
    static std::optional<ServiceRow> fromAny(const QVariant &value);
};

struct ServicesSectionData {
    QList<ServiceRow> rows;
    // Takes the map that holds the section under "services" (the whole response).
    static ServicesSectionData fromAny(const QVariantMap &holder);
    double grandTotalKm() const;
    bool isEmpty() const { return rows.isEmpty(); }
};

// The storage key of a service card's day table ("svc_days_" + name).
QString serviceDaysKey(const ServiceRow &row);

}  // namespace reports
