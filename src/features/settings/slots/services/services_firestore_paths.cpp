/*
 * Builds Firestore paths by joining strings in steps: city collection, business document, then a
 * document under "services". Each step calls the one before it, so a prefix is written in one
 * place.
 */
#include "features/settings/slots/services/services_firestore_paths.h"

namespace catalog {

namespace {
QString servicesDoc(const QString &businessId, const QString &citySlug, const char *doc) {
    // For slug "sarajevo", id "abc" and "healthCard" this gives
    // "business_sarajevo/abc/services/healthCard": four segments, as collections and documents
    // alternate.
    return ServicesFirestorePaths::businessDocPath(businessId, citySlug) + QStringLiteral("/services/") +
           QString::fromLatin1(doc);
}
}  // namespace

QString ServicesFirestorePaths::cityCollection(const QString &citySlug) { return QStringLiteral("business_") + citySlug; }

// The id comes first in the arguments but last in the path; both are strings, so swapping them
// still compiles.
QString ServicesFirestorePaths::businessDocPath(const QString &businessId, const QString &citySlug) {
    return cityCollection(citySlug) + QLatin1Char('/') + businessId;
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

}  // namespace catalog
