#include "cloud/functions/guarded_commit.h"

#include "cloud/rules/access_rules.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"

namespace cloud {

namespace {

constexpr int kAttempts = 5;

// A commit refused because a document changed since it was read.
struct ConcurrentChange {};

bool isConflict(const docs::DocsError &e) {
    return e.code() == QLatin1String("failed-precondition") || e.code() == QLatin1String("not-found") ||
           e.code() == QLatin1String("aborted") || e.code() == QLatin1String("already-exists");
}

}  // namespace

DocumentStore &functionStore(const FunctionCall &call) {
    if (!call.context || !call.context->store) {
        throw docs::DocsError(QStringLiteral("internal"), QStringLiteral("Server nema pristup podacima."));
    }
    return *call.context->store;
}

void requireBusinessAccess(const FunctionCall &call, const QString &businessPath) {
    DocumentStore &store = functionStore(call);
    const AccessRules::Reader read = [&store](const QString &path) { return store.get(Caller::system(), path); };
    if (!AccessRules::mayAccess(call.caller, businessPath, read)) {
        throw docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup ovom salonu."));
    }
}

docs::Precondition unchangedSince(const std::optional<docs::Document> &read) {
    return read ? docs::Precondition::updatedAt(read->updateTime) : docs::Precondition::mustExist(false);
}

QVariant runGuarded(const FunctionCall &call,
                    const std::function<QVariant(int attempt, const GuardedCommit &commit)> &attempt) {
    DocumentStore &store = functionStore(call);
    const GuardedCommit commit = [&store, &call](const QList<docs::Write> &writes) {
        try {
            store.commit(call.caller, writes);
        } catch (const docs::DocsError &e) {
            if (isConflict(e)) throw ConcurrentChange{};
            throw;
        }
    };
    try {
        for (int n = 1;; ++n) {
            try {
                return attempt(n, commit);
            } catch (const ConcurrentChange &) {
                if (n >= kAttempts) {
                    throw docs::DocsError(QStringLiteral("aborted"),
                                          QStringLiteral("Rezervacija se upravo mijenja. Pokušajte ponovo."));
                }
            }
        }
    } catch (const docs::DocsError &e) {
        // The store's own refusal names no business; the function's does.
        if (e.code() == QLatin1String("permission-denied")) {
            throw docs::DocsError(e.code(), QStringLiteral("Nemate pristup ovom salonu."));
        }
        throw;
    }
}

}  // namespace cloud
