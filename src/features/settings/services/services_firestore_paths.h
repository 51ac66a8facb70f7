#pragma once

#include "platform/docs/document_reference.h"

#include <QtCore/QString>

namespace docs {
class Firestore;
}

namespace settings {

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

    // References to the same documents in `firestore`.
    static docs::DocumentReference businessDocRef(const QString &businessId, const QString &citySlug,
                                                  docs::Firestore &firestore);
    static docs::DocumentReference servicesListDocRef(const QString &businessId, const QString &citySlug,
                                                      docs::Firestore &firestore);
    static docs::DocumentReference servicesInventoryDocRef(const QString &businessId, const QString &citySlug,
                                                           docs::Firestore &firestore);
    static docs::DocumentReference servicesTranslationsDocRef(const QString &businessId,
                                                              const QString &citySlug,
                                                              docs::Firestore &firestore);
    static docs::DocumentReference servicesHealthCardDocRef(const QString &businessId, const QString &citySlug,
                                                            docs::Firestore &firestore);
};

}  // namespace settings
