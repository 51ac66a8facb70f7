/*
 * Sends a client's deletion to the server as one callable request and turns a failure into an
 * AppError with a readable prefix.
 */
#include "features/clients/owner_client_mutations.h"

#include "core/firebase/callable_fallback.h"
#include "features/clients/client_owner_actions.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"

#include <QtCore/QVariantMap>

namespace clients {

QCoro::Task<> OwnerClientMutations::deleteClient(base::BusinessPath business, QString clientId) const {
    const QString collection = business.cityCollection().trimmed();
    // Thrown inside a coroutine, this error reaches the caller when the task is awaited.
    if (!base::BusinessPath::isCityCollection(collection))
        throw base::AppError::plain(QStringLiteral("Neispravna business kolekcija."));
    QVariantMap args{{QStringLiteral("citySlug"), base::BusinessPath::citySlugOf(collection)},
                     {QStringLiteral("businessId"), business.businessId().trimmed()},
                     {QStringLiteral("clientId"), clientId.trimmed()}};
    const QString name = QStringLiteral("ownerDeleteClient");
    auto calling = core::CallableFallback::call(name, std::move(args));
    // failureOf hands the failure back as text instead of throwing, so an empty optional means the
    // call succeeded and the task ends normally.
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(calling), platform::FailureText::Message);
    if (failure) throw base::AppError::plain(QStringLiteral("Brisanje klijenta nije uspjelo: ") + *failure);
}

}  // namespace clients
