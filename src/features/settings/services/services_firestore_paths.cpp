#include "features/settings/services/services_firestore_paths.h"

#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "shared/base/business_path.h"

namespace settings {

namespace {
QString servicesDoc(const QString &businessId, const QString &citySlug, const char *doc) {
    return ServicesFirestorePaths::businessDocPath(businessId, citySlug) + QStringLiteral("/services/") +
           QString::fromLatin1(doc);
}
}  // namespace

QString ServicesFirestorePaths::cityCollection(const QString &citySlug) { return base::BusinessPath::cityCollectionOf(citySlug); }

QString ServicesFirestorePaths::businessDocPath(const QString &businessId, const QString &citySlug) {
    return base::BusinessPath::fromParts(citySlug, businessId).path();
}

QString ServicesFirestorePaths::servicesListPathString(const QString &businessId, const QString &citySlug) {
    return servicesListDocPath(businessId, citySlug);
}

QString ServicesFirestorePaths::servicesListDocPath(const QString &businessId, const QString &citySlug) {
    return servicesDoc(businessId, citySlug, "list");
}

QString ServicesFirestorePaths::servicesInventoryDocPath(const QString &businessId, const QString &citySlug) {
    return servicesDoc(businessId, citySlug, "inventory");
}

QString ServicesFirestorePaths::servicesTranslationsDocPath(const QString &businessId, const QString &citySlug) {
    return servicesDoc(businessId, citySlug, "translations");
}

QString ServicesFirestorePaths::servicesHealthCardDocPath(const QString &businessId, const QString &citySlug) {
    return servicesDoc(businessId, citySlug, "healthCard");
}

namespace {

docs::DocumentReference refTo(const QString &path, docs::Firestore &firestore) { return firestore.doc(path); }

}  // namespace

docs::DocumentReference ServicesFirestorePaths::businessDocRef(const QString &businessId, const QString &citySlug,
                                                               docs::Firestore &firestore) {
    return refTo(businessDocPath(businessId, citySlug), firestore);
}

docs::DocumentReference ServicesFirestorePaths::servicesListDocRef(const QString &businessId,
                                                                   const QString &citySlug,
                                                                   docs::Firestore &firestore) {
    return refTo(servicesListDocPath(businessId, citySlug), firestore);
}

docs::DocumentReference ServicesFirestorePaths::servicesInventoryDocRef(const QString &businessId,
                                                                        const QString &citySlug,
                                                                        docs::Firestore &firestore) {
    return refTo(servicesInventoryDocPath(businessId, citySlug), firestore);
}

docs::DocumentReference ServicesFirestorePaths::servicesTranslationsDocRef(const QString &businessId,
                                                                           const QString &citySlug,
                                                                           docs::Firestore &firestore) {
    return refTo(servicesTranslationsDocPath(businessId, citySlug), firestore);
}

docs::DocumentReference ServicesFirestorePaths::servicesHealthCardDocRef(const QString &businessId,
                                                                         const QString &citySlug,
                                                                         docs::Firestore &firestore) {
    return refTo(servicesHealthCardDocPath(businessId, citySlug), firestore);
}

}  // namespace settings
