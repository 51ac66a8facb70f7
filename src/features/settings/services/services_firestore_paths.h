#pragma once

#include "platform/docs/document_reference.h"
#include "shared/base/business_path.h"

#include <QtCore/QString>

namespace docs {
class Firestore;
}

namespace settings {

// Where the catalog documents of a business lie (collection "services" below the business).
// The path is not checked; callers pass what the store context holds.
class ServicesFirestorePaths {
public:
    ServicesFirestorePaths() = delete;

    // "business_" followed by the slug.
    static QString cityCollection(const QString &citySlug);
    // "business_<citySlug>/<businessId>/services/list", for the debug line of the catalog screen.
    static QString servicesListPathString(const base::BusinessPath &business);

    // Document paths of the business document and the catalog documents.
    static QString businessDocPath(const base::BusinessPath &business);
    static QString servicesListDocPath(const base::BusinessPath &business);
    static QString servicesInventoryDocPath(const base::BusinessPath &business);
    static QString servicesTranslationsDocPath(const base::BusinessPath &business);
    static QString servicesHealthCardDocPath(const base::BusinessPath &business);

    // References to the same documents in `firestore`.
    static docs::DocumentReference businessDocRef(const base::BusinessPath &business, docs::Firestore &firestore);
    static docs::DocumentReference servicesListDocRef(const base::BusinessPath &business, docs::Firestore &firestore);
    static docs::DocumentReference servicesInventoryDocRef(const base::BusinessPath &business,
                                                           docs::Firestore &firestore);
    static docs::DocumentReference servicesTranslationsDocRef(const base::BusinessPath &business,
                                                              docs::Firestore &firestore);
    static docs::DocumentReference servicesHealthCardDocRef(const base::BusinessPath &business,
                                                            docs::Firestore &firestore);
};

}  // namespace settings
