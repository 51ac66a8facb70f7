/*
 * Turns document paths into the names of commit scopes: the path of the enclosing business, or the
 * empty top name for a path outside the city collections or without a valid business. ofAll and
 * ofQuery both build on of().
 */
#include "cloud/store/commit_scope.h"

#include "shared/base/business_path.h"

#include <algorithm>

namespace cloud {

const QString &CommitScope::top() {
    static const QString none;
    return none;
}

QString CommitScope::of(const QString &documentPath) {
    if (!base::BusinessPath::hasCityCollectionPrefix(documentPath)) return top();
    const base::BusinessPath business = base::BusinessPath::enclosing(documentPath);
    return business.isValid() ? business.path() : top();
}

QStringList CommitScope::ofAll(const QStringList &documentPaths) {
    QStringList out;
    out.reserve(documentPaths.size());
    for (const QString &path : documentPaths) out.push_back(of(path));
    // Sorted first, because std::unique drops a repeat only next to its twin: b, a, b becomes a,
    // b, b and then a, b.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QString CommitScope::ofQuery(const QString &collectionParent, const QString &collectionId, bool *many) {
    // Below a document: within its scope. At the root, a business collection holds one business
    // per document.
    *many = collectionParent.isEmpty() && base::BusinessPath::isCityCollection(collectionId);
    return collectionParent.isEmpty() ? top() : of(collectionParent);
}

}  // namespace cloud
