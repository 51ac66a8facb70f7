#pragma once

// The documents and collections below one business, as the desk, the backend's functions, its
// access rules and the demo seed all name them. A path here is a full document path
// ("business_<city>/<id>/employees/list"); the ids appended (a reservation, a day, a client)
// are taken as they are, callers check them where they enter.

#include "shared/base/business_path.h"

#include <QtCore/QString>

namespace base {

class BusinessDocs {
public:
    BusinessDocs() = delete;

    // The collection of reservations and blocks ("reservations_slots"), its name alone for
    // readers that match a path's parts, and one document of it.
    static QString reservationsCollectionId();
    static QString reservationsCollection(const BusinessPath &business);
    static QString reservation(const BusinessPath &business, const QString &reservationId);

    // One day's used slots ("used_slots/<docId>").
    static QString usedSlots(const BusinessPath &business, const QString &docId);

    // The employees list and the payroll list.
    static QString employeesList(const BusinessPath &business);
    static QString payrollList(const BusinessPath &business);

    // The catalog ("services/list", "services/inventory", "services/translations",
    // "services/healthCard").
    static QString servicesList(const BusinessPath &business);
    static QString servicesInventory(const BusinessPath &business);
    static QString servicesTranslations(const BusinessPath &business);
    static QString servicesHealthCard(const BusinessPath &business);

    // The client records ("clients/<clientId>"), the clients index ("meta/clients_index"), the
    // per-client exemptions ("meta/whitelisted_clients") and a client's health card
    // ("health_cards/<clientId>").
    static QString clientsCollection(const BusinessPath &business);
    static QString client(const BusinessPath &business, const QString &clientId);
    static QString clientsIndex(const BusinessPath &business);
    static QString whitelistedClients(const BusinessPath &business);
    static QString healthCard(const BusinessPath &business, const QString &clientId);
};

}  // namespace base
