/*
 * Converts a service segment between its stored map and the struct, and reads stored lists of
 * them. Reading never rejects a single map: each field falls back to a default, and
 * serviceSegmentList then filters out results it can't use.
 */
#include "features/settings/services/service_segment.h"

#include "features/settings/services/catalog_readers.h"

namespace settings {

using namespace detail;

ServiceSegment ServiceSegment::fromMap(const QVariantMap &m) {
    ServiceSegment s;
    s.id = strictText(m, QStringLiteral("id")).value_or(QString()).trimmed();
    s.name = strictText(m, QStringLiteral("name")).value_or(QString()).trimmed();
    const QString kind = strictText(m, QStringLiteral("kind")).value_or(QString()).trimmed().toLower();
    // Anything but "passive" becomes active: " Passive " reads as passive, a missing or unknown
    // kind as active.
    s.kind = kind == kPassive ? kPassive : kActive;
    s.durationMin = strictInt(m, QStringLiteral("durationMin")).value_or(0);
    s.position = strictInt(m, QStringLiteral("position"));
    s.isActive = strictBool(m, QStringLiteral("isActive")).value_or(true);
    return s;
}

QVariantMap ServiceSegment::toMap() const {
    QVariantMap m{{QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("durationMin"), qint64(durationMin)}};
    // Position and flag are written only when they differ from what fromMap assumes for a missing
    // key.
    if (position) m.insert(QStringLiteral("position"), qint64(*position));
    if (!isActive) m.insert(QStringLiteral("isActive"), false);
    return m;
}

namespace detail {
QList<ServiceSegment> serviceSegmentList(const QVariant &v) {
    return parsedList<ServiceSegment>(v, &ServiceSegment::fromMap,
                                      [](const ServiceSegment &s) { return !s.id.isEmpty() && s.durationMin > 0; });
}
}  // namespace detail

}  // namespace settings
