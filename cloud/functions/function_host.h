#pragma once

#include "cloud/functions/function_registry.h"
#include "cloud/http/cloud_part.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>

#include <memory>
#include <optional>

namespace cloud {

class OrderedWorkers;

// Serves the server functions on the callable protocol:
//   POST /{projectId}/europe-west3/{name} with {"data": ...}
//   -> {"result": ...} (200) or {"error": {"status", "message"}} with the matching HTTP status.
// A part of the backend (see CloudServer); tests add functions of their own to registry().
// The function and the caller are settled on the server's thread as a call comes in; the call
// itself runs on the documents' workers, in line with the document requests (a function that
// may write runs alone, after the requests that came before it).
class FunctionHost : public CloudPart {
public:
    static inline const QString kRegion = QStringLiteral("europe-west3");
    // A signed-in caller's request body; without a valid token the server's small limit holds.
    static constexpr qsizetype kMaxSignedInBodyBytes = 1024 * 1024;

    // The caller's owner record, or nullopt when it has none.
    using OwnerLookup = std::function<std::optional<QVariantMap>(const Caller &caller)>;

    explicit FunctionHost(CloudContext &cloud);
    ~FunctionHost() override;

    FunctionRegistry &registry() { return m_registry; }
    const FunctionContext &context() const { return m_context; }
    void setOwnerLookup(OwnerLookup lookup) { m_ownerOf = std::move(lookup); }

    struct Answer {
        int status = 200;
        QByteArray body;  // the JSON text
    };
    // One call. `bearerToken` is "" when the request had no "Authorization: Bearer" header.
    Answer call(const QString &projectId, const QString &name, const QByteArray &body,
                const QString &bearerToken) const;

    static Answer errorAnswer(const QString &code, const QString &message);

private:
    // What the server's thread settles of a call: the function and what its token stands for.
    struct Arrival {
        std::optional<Answer> refusal;  // the function is not served here
        QString name;
        FunctionRegistry::Entry entry;
        bool tokenGiven = false;
        CallerResolution who;
    };
    // Without `mayWait` (the network thread) a token whose account is still to be read leaves
    // arrival.who pending: the worker asks again.
    Arrival arrive(const QString &projectId, const QString &name, const QString &bearerToken,
                   bool mayWait = true) const;
    // Anywhere; on a worker when served.
    Answer run(const Arrival &arrival, const QByteArray &body) const;
    void serve(const HttpRequest &request, const HttpResponder &responder);

    CloudContext &m_cloud;
    FunctionContext m_context;
    FunctionRegistry m_registry;
    OwnerLookup m_ownerOf;
    std::unique_ptr<OrderedWorkers> m_ownWorkers;  // only without a documents part
    OrderedWorkers *m_workers = nullptr;
};

}  // namespace cloud
