#include "cloud/functions/guarded_commit.h"

#include "cloud/rules/access_rules.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"

#include <optional>

namespace cloud {

namespace {

// Attempts that race the other commits; the one after them runs alone (DocumentStore::
// commitAlone), so that a busy day's document, changed by bookings of other slots between every
// read and commit, never makes a free slot look taken.
constexpr int kAttemptsAlone = 4;

// A commit refused because a document changed since it was read.
struct ConcurrentChange {};

bool isConflict(const docs::DocsError &e) {
    return e.code() == QLatin1String("failed-precondition") || e.code() == QLatin1String("not-found") ||
           e.code() == QLatin1String("aborted") || e.code() == QLatin1String("already-exists");
}

// The last attempt, with no commit of any server between its reads and its commit.
QVariant runAlone(DocumentStore &store, const FunctionCall &call,
                  const std::function<QVariant(int attempt, const GuardedCommit &commit)> &attempt,
                  const QString &busy) {
    QVariant result;
    std::optional<QList<docs::Write>> taken;
    bool prepared = false;
    const GuardedCommit keep = [&taken](const QList<docs::Write> &writes) {
        if (taken) throw docs::DocsError(QStringLiteral("internal"), QStringLiteral("Two commits in one attempt."));
        taken = writes;
    };
    try {
        store.commitAlone(call.caller, [&]() {
            // Run more than once (the store first learns what it will write): the attempt's own
            // refusal in a later run is its answer, not a change met.
            taken.reset();
            prepared = false;
            result = attempt(kAttemptsAlone, keep);
            prepared = true;
            return taken.value_or(QList<docs::Write>{});
        });
    } catch (const docs::DocsError &e) {
        // Only a fault lets a commit meet a change now; the attempt's own refusals pass.
        if (prepared && isConflict(e)) throw docs::DocsError(QStringLiteral("aborted"), busy);
        throw;
    }
    return result;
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
                    const std::function<QVariant(int attempt, const GuardedCommit &commit)> &attempt,
                    const QString &busy) {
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
        for (int n = 1; n < kAttemptsAlone; ++n) {
            try {
                return attempt(n, commit);
            } catch (const ConcurrentChange &) {
            }
        }
        return runAlone(store, call, attempt, busy);
    } catch (const docs::DocsError &e) {
        // The store's own refusal names no business; the function's does.
        if (e.code() == QLatin1String("permission-denied")) {
            throw docs::DocsError(e.code(), QStringLiteral("Nemate pristup ovom salonu."));
        }
        throw;
    }
}

}  // namespace cloud
