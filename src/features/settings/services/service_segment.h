#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

// One stage of a segmented service: the employee works ("active") or the client waits
// ("passive", for example while a dye acts).
struct ServiceSegment {
    static inline const QString kActive = QStringLiteral("active");
    static inline const QString kPassive = QStringLiteral("passive");

    QString id;
    QString name;
    QString kind = kActive;
    int durationMin = 0;
    std::optional<int> position;
    bool isActive = true;

    static ServiceSegment fromMap(const QVariantMap &m);
    QVariantMap toMap() const;

    friend bool operator==(const ServiceSegment &, const ServiceSegment &) = default;
};

namespace detail {
// Segments without an id or without a positive duration are dropped; the stored order is kept.
QList<ServiceSegment> serviceSegmentList(const QVariant &v);
}  // namespace detail

}  // namespace settings
