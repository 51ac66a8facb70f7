#pragma once

#include <QtCore/QString>

namespace catalog {

// Where the catalog documents of a business lie: under "business_<citySlug>/<businessId>".
// Neither id nor slug is checked or trimmed; callers pass what the store context holds.
class ServicesFirestorePaths {
public:
    ServicesFirestorePaths() = delete;

    // "business_" followed by the slug.
    static QString cityCollection(const QString &citySlug);
    // "business_<citySlug>/<businessId>/services/list", for the debug line of the catalog screen.
    static QString servicesListPathString(const QString &businessId, const QString &citySlug);

    // Document paths below the business document (collection "services").
    static QString businessDocPath(const QString &businessId, const QString &citySlug);
    static QString servicesListDocPath(const QString &businessId, const QString &citySlug);
    static QString servicesInventoryDocPath(const QString &businessId, const QString &citySlug);
    static QString servicesTranslationsDocPath(const QString &businessId, const QString &citySlug);
    static QString servicesHealthCardDocPath(const QString &businessId, const QString &citySlug);
};

}  // namespace catalog
