#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace cloud {

// The unit of the commit order. Businesses share nothing but accounts and the top-level records,
// so each business ("business_<city>/<id>" and everything below it) has an order of its own, and
// all other documents (owner records, settings) one more, named "". Commits of different scopes
// run side by side on every server; the commits of one scope keep one order (a sequence 1, 2,
// 3, … of their own) across all servers. A commit that writes to several scopes takes each of
// their orders, in name order, and appears in each scope's sequence once.
class CommitScope {
public:
    static QString of(const QString &documentPath);
    // The scopes of these documents, sorted and each once.
    static QStringList ofAll(const QStringList &documentPaths);
    // The scope a query of the collection `collectionId` below `collectionParent` (a document
    // path, "" for the root) reads; *many is set when it may read several.
    static QString ofQuery(const QString &collectionParent, const QString &collectionId, bool *many);
    static const QString &top();
};

}  // namespace cloud
