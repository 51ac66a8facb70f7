#pragma once

#include <QtCore/QtGlobal>

namespace cloud {

// A server on a shared database holds the businesses (commit scopes, see CommitScope) that its
// requests and live views name, each loaded with one indexed query on a column the database
// keeps itself.
class StoreBusiness {
public:
    // CommitScope::of, as PostgreSQL computes it from the column `path` (keep the two alike).
    static const char *sqlExpression();
};

// How long a business unused stays held, and what all held businesses may weigh (their
// documents' compact form) before the least recently used are let go.
struct BusinessHoldLimits {
    qint64 idleMs = 10 * 60 * 1000;
    qint64 budgetBytes = qint64(1024) * 1024 * 1024;
};

}  // namespace cloud
