/*
 * Turns a business path into Firestore document paths and into references to those documents. The
 * catalog paths come from base::BusinessDocs and the business's own path from BusinessPath, so no
 * path text is put together here. Each reference method first asks the path method of the same
 * document and then hands the string to the Firestore instance passed in. Nothing is kept between
 * calls, and making a reference awaits no read or write.
 */
#include "features/settings/services/services_firestore_paths.h"

#include "platform/docs/firestore.h"
#include "shared/base/business_docs.h"

namespace settings {

QString ServicesFirestorePaths::cityCollection(const QString &citySlug) {
    return base::BusinessPath::cityCollectionOf(citySlug);
}

QString ServicesFirestorePaths::businessDocPath(const base::BusinessPath &business) { return business.path(); }

// Gives the same string as servicesListDocPath, so the displayed path and the one used for access
// cannot drift apart.
QString ServicesFirestorePaths::servicesListPathString(const base::BusinessPath &business) {
    return servicesListDocPath(business);
}

QString ServicesFirestorePaths::servicesListDocPath(const base::BusinessPath &business) {
    return base::BusinessDocs::servicesList(business);
}

QString ServicesFirestorePaths::servicesInventoryDocPath(const base::BusinessPath &business) {
    return base::BusinessDocs::servicesInventory(business);
}

QString ServicesFirestorePaths::servicesTranslationsDocPath(const base::BusinessPath &business) {
    return base::BusinessDocs::servicesTranslations(business);
}

QString ServicesFirestorePaths::servicesHealthCardDocPath(const base::BusinessPath &business) {
    return base::BusinessDocs::servicesHealthCard(business);
}

// The caller chooses the Firestore instance, so one business path can be resolved against
// different ones. A change to a path method reaches its reference method without further edits.
docs::DocumentReference ServicesFirestorePaths::businessDocRef(const base::BusinessPath &business,
                                                               docs::Firestore &firestore) {
    return firestore.doc(businessDocPath(business));
}

docs::DocumentReference ServicesFirestorePaths::servicesListDocRef(const base::BusinessPath &business,
                                                                   docs::Firestore &firestore) {
    return firestore.doc(servicesListDocPath(business));
}

docs::DocumentReference ServicesFirestorePaths::servicesInventoryDocRef(const base::BusinessPath &business,
                                                                        docs::Firestore &firestore) {
    return firestore.doc(servicesInventoryDocPath(business));
}

docs::DocumentReference ServicesFirestorePaths::servicesTranslationsDocRef(const base::BusinessPath &business,
                                                                           docs::Firestore &firestore) {
    return firestore.doc(servicesTranslationsDocPath(business));
}

docs::DocumentReference ServicesFirestorePaths::servicesHealthCardDocRef(const base::BusinessPath &business,
                                                                         docs::Firestore &firestore) {
    return firestore.doc(servicesHealthCardDocPath(business));
}

}  // namespace settings
