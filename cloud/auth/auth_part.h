#pragma once

#include "cloud/auth/accounts.h"
#include "cloud/auth/auth_endpoints.h"
#include "cloud/auth/sign_in_throttle.h"
#include "cloud/http/cloud_part.h"
#include "cloud/http/response_workers.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <QtCore/QUrl>

#include <deque>
#include <memory>

namespace cloud {

// The backend's authentication: accounts in "<data>/auth", verification messages in
// "<data>/outbox", the Identity Toolkit addresses, and the resolver that turns a request's
// bearer token into its Caller. Throws when the accounts cannot be opened (the server then
// reports it as its start error).
class PgListener;

class AuthPart : public CloudPart {
public:
    explicit AuthPart(CloudContext &context);
    ~AuthPart() override;

    Accounts &accounts() { return *m_accounts; }
    AuthEndpoints &endpoints() { return *m_endpoints; }

    // Sign-ins and sign-ups waiting for or in password hashing, in all and from one client
    // address; beyond them a request is answered 429 at once.
    static constexpr int kMaxHashing = 16;
    static constexpr int kMaxHashingPerAddress = 4;
    static constexpr int kHashingThreads = 2;

    // Sign-ins and sign-ups hashing or waiting for it.
    int hashingJobs() const { return m_running + static_cast<int>(m_waiting.size()); }

private:
    struct HashingJob {
        QString method;
        QByteArray body;
        QUrl linkBase;
        QString address;
        QString network;  // SignInThrottle::networkOf(address)
        HttpResponder responder;
    };
    bool makeRoomFor(const QString &address, const QString &network);
    // The wrong passwords this server has seen lately from a client network.
    int failuresOf(const QString &network, qint64 nowMs) const;
    void noteFailure(const QString &network, qint64 nowMs);
    void runWaiting();
    void release(const HashingJob &job);
    void addRoutes(HttpRouter &router);
    void accountsRequest(const HttpRequest &request, const HttpResponder &responder);
    void hashed(const HashingJob &job, const AuthReply &reply);
    // On a hashing thread: the throttles (which may ask the database), then the sign-in or up.
    AuthReply signInOrUp(const HashingJob &job);

    std::unique_ptr<Accounts> m_accounts;
    std::unique_ptr<AuthEndpoints> m_endpoints;
    // Failed sign-ins by client address and by its network (asked on the hashing threads).
    SignInThrottle m_addressThrottle{SignInThrottle::kPerClientAddress};
    SignInThrottle m_networkThrottle{SignInThrottle::kPerClientNetwork};
    // Running on the hashing threads, and waiting for them in arrival order; by client address
    // and by network, how many of both each holds.
    int m_running = 0;
    std::deque<HashingJob> m_waiting;
    QHash<QString, int> m_hashingByAddress;
    QHash<QString, int> m_hashingByNetwork;
    // Wrong passwords by client network within the network throttle's window, as this server
    // saw them: which requests the full queue gives up first, and which wait least.
    struct Failures {
        int count = 0;
        qint64 sinceMs = 0;
    };
    QHash<QString, Failures> m_failures;
    // Password hashing is slow by design: it runs here, not on the server's thread.
    QThreadPool m_hashing;
    std::unique_ptr<QObject> m_anchor;             // on the server's thread: answers are sent from it
    std::unique_ptr<PgListener> m_accountChanges;  // a shared database: other servers' changes
    // The other account requests (lookup, token refresh, verification, deletion) read the
    // accounts, which may wait on the database: never on the server's thread. Last: it goes
    // first, waiting for the work that uses the accounts.
    ResponseWorkers m_accountWork{kAccountThreads};
    static constexpr int kAccountThreads = 4;
};

}  // namespace cloud
