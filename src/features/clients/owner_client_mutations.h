#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include "shared/base/business_path.h"

namespace clients {

// The client changes the server makes for the owner. Stateless: made for each call.
class OwnerClientMutations {
public:
    // Asks the server to delete the client's record and every index entry of the client
    // (reservations stay). Fails with "Neispravna business kolekcija." without calling the
    // server for a collection that is not "business_" and a slug, else with "Brisanje klijenta
    // nije uspjelo: " and the server's message.
    QCoro::Task<> deleteClient(base::BusinessPath business, QString clientId) const;
};

}  // namespace clients
