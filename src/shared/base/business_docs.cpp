/*
 * Puts together the paths of a business's documents and collections. Each path function hands a
 * relative path to BusinessPath::documentPath, which places it under the business; paths ending in
 * a caller's id go through below() first. Nothing is read or written here and no state is kept, so
 * a changed name simply points callers at another place, while data stored under the old name
 * stays where it is.
 */
#include "shared/base/business_docs.h"

namespace base {

namespace {

// For collection "clients" and id "c1" the relative path is "clients/c1". The id is not checked: a
// slash in it would add a level to the path, and an empty id would leave a trailing slash.
QString below(const BusinessPath &business, const QString &collection, const QString &docId) {
    return business.documentPath(collection + QLatin1Char('/') + docId);
}

}  // namespace

// Both functions below take the name from here, so the collection and its documents cannot drift
// apart.
QString BusinessDocs::reservationsCollectionId() { return QStringLiteral("reservations_slots"); }

QString BusinessDocs::reservationsCollection(const BusinessPath &business) {
    return business.documentPath(reservationsCollectionId());
}

QString BusinessDocs::reservation(const BusinessPath &business, const QString &reservationId) {
    return below(business, reservationsCollectionId(), reservationId);
}

QString BusinessDocs::usedSlots(const BusinessPath &business, const QString &docId) {
    return below(business, QStringLiteral("used_slots"), docId);
}

QString BusinessDocs::employeesList(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("employees/list"));
}

QString BusinessDocs::payrollList(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("payroll/list"));
}

QString BusinessDocs::servicesList(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("services/list"));
}

QString BusinessDocs::servicesInventory(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("services/inventory"));
}

QString BusinessDocs::servicesTranslations(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("services/translations"));
}

QString BusinessDocs::servicesHealthCard(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("services/healthCard"));
}

QString BusinessDocs::clientsCollection(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("clients"));
}

// The collection name is spelled out here and in clientsCollection; the two must change together.
QString BusinessDocs::client(const BusinessPath &business, const QString &clientId) {
    return below(business, QStringLiteral("clients"), clientId);
}

// Lies under "meta" and not under "clients", so the index is not itself one of the documents in
// the clients collection.
QString BusinessDocs::clientsIndex(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("meta/clients_index"));
}

QString BusinessDocs::whitelistedClients(const BusinessPath &business) {
    return business.documentPath(QStringLiteral("meta/whitelisted_clients"));
}

QString BusinessDocs::healthCard(const BusinessPath &business, const QString &clientId) {
    return below(business, QStringLiteral("health_cards"), clientId);
}

}  // namespace base
