#pragma once

#include "cloud/auth/account_store.h"
#include "platform/auth/auth_client.h"
#include "support/test_support.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace cloud {
class CloudServer;
}

namespace testsupport {

// Runs a task to its end and gives its result, or throws its failure (QCoro's waitFor never
// returns when the task throws). Throws std::runtime_error when it takes longer than `timeoutMs`.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 15000) {
    struct Outcome {
        bool done = false;
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    };
    auto outcome = std::make_shared<Outcome>();
    auto drive = [](QCoro::Task<T> t, std::shared_ptr<Outcome> o) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await t;
                o->value = true;
            } else {
                o->value = co_await t;
            }
        } catch (...) {
            o->failure = std::current_exception();
        }
        o->done = true;
    };
    auto driver = drive(std::move(task), outcome);
    if (!waitFor([&] { return outcome->done; }, timeoutMs)) throw std::runtime_error("the task did not finish in time");
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
}

// An account made directly in a running backend (no sign-in involved).
cloud::Account createAccount(cloud::CloudServer &server, const QString &email, const QString &password,
                             bool emailVerified = true);

// A client of the backend at `baseUrl`, its session kept only in memory unless `storage` is
// given, signed in with the account's e-mail and password.
std::unique_ptr<platform::AuthClient> signedInClient(const QUrl &baseUrl, const QString &email,
                                                     const QString &password,
                                                     std::shared_ptr<platform::SessionStorage> storage = {});

}  // namespace testsupport
