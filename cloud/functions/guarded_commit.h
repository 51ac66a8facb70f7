#pragma once

// What the functions that read documents and then write them share: the store, the caller's
// access to the business, and one commit guarded by the update times read, run again from the
// reads when a concurrent commit changed what was read.

#include "cloud/functions/function_registry.h"

#include "platform/docs/model/document.h"
#include "platform/docs/model/write.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace cloud {

class DocumentStore;

// The function's store; "internal" when the backend runs without one.
DocumentStore &functionStore(const FunctionCall &call);

// Refuses ("permission-denied", "Nemate pristup ovom salonu.") a caller without an active
// access entry for the business.
void requireBusinessAccess(const FunctionCall &call, const QString &businessPath);

// The precondition that the document is still as read: its update time, or still missing.
docs::Precondition unchangedSince(const std::optional<docs::Document> &read);

// Runs `attempt` (its reads, its checks and one `commit` of its writes) until the commit finds
// the documents as they were read. After three such races lost the fourth attempt runs with no
// other commit between its reads and its commit (there the commit only takes the writes, made
// after the attempt returns), so that it cannot lose. The attempt's own refusals pass through at
// once. The attempt is given its number (from 1) and the commit to use; it commits at most once.
// `busy` is the refusal should even the last attempt meet a change (only a fault lets it).
using GuardedCommit = std::function<void(const QList<docs::Write> &writes)>;
QVariant runGuarded(const FunctionCall &call,
                    const std::function<QVariant(int attempt, const GuardedCommit &commit)> &attempt,
                    const QString &busy = QStringLiteral("Rezervacija se upravo mijenja. Pokušajte ponovo."));

}  // namespace cloud
