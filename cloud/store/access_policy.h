#pragma once

#include "cloud/auth/caller.h"
#include "platform/docs/model/document.h"
#include "platform/docs/model/structured_query.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace cloud {

// One access the store is about to grant. The rules decide; the store asks before every read,
// query, listen and write of a caller that is not the system.
struct AccessRequest {
    enum class Operation {
        Get,     // one document read (also each document a listen delivers)
        List,    // a query or a query listen over a collection
        Create,  // a write to a document that does not exist yet
        Update,  // a write to an existing document
        Delete,  // the removal of an existing document
    };
    Operation operation = Operation::Get;
    // The document's path below the database root; for List the collection's path
    // ("business_x/b1/reservations_slots").
    QString path;
    const docs::Document *existing = nullptr;  // stored state (Get, Update, Delete); null when none
    const docs::Document *incoming = nullptr;  // state after the write (Create, Update)
    // The query a List answers (a query or a query listen); null for the other operations.
    const docs::StructuredQuery *query = nullptr;
    // How a read reaches its documents: one document asked for by its path (a read, a
    // transaction's read, a write's own checks) or a query's one answer; several documents in one
    // request (a batch read); or followed for every later change (a live-updates target).
    enum class Reach { One, Many, Live };
    Reach reach = Reach::One;
    // Reads another stored document as it is now (for rules that look at, say, the caller's
    // owner record). Valid only during the call.
    std::function<std::optional<docs::Document>(const QString &path)> read;
};

// The refusal's message ("Missing or insufficient permissions."), or nullopt when allowed.
using AccessPolicy = std::function<std::optional<QString>(const Caller &, const AccessRequest &)>;

}  // namespace cloud
