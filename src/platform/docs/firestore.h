#pragma once

#include "platform/docs/collection_reference.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/transaction.h"
#include "platform/docs/write_batch.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace platform {
class BackendAddresses;
}

namespace docs {

namespace detail {
class FirestoreClient;
template <class T>
struct TaskValue;
template <class T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
// Whether a failed transaction commit is a conflict worth another attempt.
bool isContention(const DocsError &e);
QCoro::Task<> commitTransaction(std::shared_ptr<FirestoreClient> client, QList<Write> writes);
}  // namespace detail

// The documents client for one backend address. Lives on the thread that uses it (the UI
// thread); everything it returns may outlive it and then fails with "unavailable".
//
// Every request carries "Authorization: Bearer <ID token>" once a token is set (setIdToken, or
// a provider asked before each request); the live-updates channel is told of each new token.
class Firestore : public QObject {
    Q_OBJECT
public:
    // `baseUrl` is the backend's origin ("http://127.0.0.1:8787"); the project id is a setting.
    explicit Firestore(const QUrl &baseUrl, const QString &projectId = QStringLiteral("zentavo-local"),
                       QObject *parent = nullptr);
    ~Firestore() override;

    QUrl baseUrl() const;
    QString projectId() const;

    CollectionReference collection(const QString &path) const;
    DocumentReference doc(const QString &path) const;
    WriteBatch batch() const;

    void setIdToken(const QString &token);
    // Follows the current one of several servers: requests go there, and when one of them meets
    // no answer the next one becomes current and the live targets are added there again.
    void setAddresses(platform::BackendAddresses *addresses);
    // Asked before each request; its answer replaces the token set with setIdToken.
    void setIdTokenProvider(std::function<QCoro::Task<QString>()> provider);

    // How long a request may wait for the backend's answer before it fails with
    // "deadline-exceeded" (a minute unless set).
    void setRequestTimeout(std::chrono::milliseconds timeout);

    // Runs `body(transaction)` and commits its writes; when another writer changed a document it
    // read, runs it again, up to `maxAttempts` times in all, then fails with "aborted". The body
    // must not change anything outside the transaction (it may run more than once). It is kept
    // alive until the transaction ends, so a lambda with captures is safe here.
    template <class F, class R = std::invoke_result_t<F &, Transaction &>>
    R runTransaction(F body, int maxAttempts = 5) const {
        using T = typename detail::TaskValue<R>::type;
        return runTransactionLoop<T>(m_client, std::function<R(Transaction &)>(std::move(body)), maxAttempts);
    }

    std::shared_ptr<detail::FirestoreClient> client() const { return m_client; }

signals:
    // The live updates lost the backend (it stopped, or the network went), once per outage; they
    // connect again by themselves, and `liveUpdatesBack` follows when they did.
    void liveUpdatesLost();
    void liveUpdatesBack();

private:
    template <class T>
    static QCoro::Task<T> runTransactionLoop(std::shared_ptr<detail::FirestoreClient> client,
                                             std::function<QCoro::Task<T>(Transaction &)> body, int maxAttempts) {
        using Held = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
        for (int attempt = 1;; ++attempt) {
            Transaction transaction(client);
            std::optional<Held> result;
            if constexpr (std::is_void_v<T>) co_await body(transaction);
            else result.emplace(co_await body(transaction));
            bool conflict = false;
            try {
                co_await detail::commitTransaction(client, transaction.commitWrites());
            } catch (const DocsError &e) {
                if (!detail::isContention(e)) throw;
                conflict = true;
            }
            if (!conflict) {
                if constexpr (std::is_void_v<T>) co_return;
                else co_return std::move(*result);
            }
            if (attempt >= maxAttempts) throw tooMuchContention();
            co_await QCoro::sleepFor(std::chrono::milliseconds(5 * attempt * attempt));
        }
    }
    static DocsError tooMuchContention();

    std::shared_ptr<detail::FirestoreClient> m_client;
};

}  // namespace docs
