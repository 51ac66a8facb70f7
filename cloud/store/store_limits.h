#pragma once

#include "platform/docs/model/field_path.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/write.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace cloud {

// The public store's limits, which the backend keeps as well: what the desk never comes near,
// and what a careless or hostile client must not be able to make the store hold. Each check
// throws DocsError "invalid-argument" with a message that names the limit.
class StoreLimits {
public:
    static constexpr int kMaxWritesPerCommit = 500;
    static constexpr qsizetype kMaxIdBytes = 1500;  // a document or collection id (UTF-8)
    static constexpr qsizetype kMaxDocumentNameBytes = 6 * 1024;
    static constexpr qsizetype kMaxFieldNameBytes = 1500;
    static constexpr qsizetype kMaxFieldPathBytes = 1500;
    static constexpr int kMaxFieldDepth = 20;  // maps and lists inside one another
    // The public store's largest API request; bodies of signed-in document requests.
    static constexpr qsizetype kMaxRequestBytes = 10 * 1024 * 1024;

    static void checkWriteCount(qsizetype writes);
    // A document or collection path below the database root.
    static void checkPath(const QString &path);
    static void checkFieldPath(const docs::FieldPath &path);
    static void checkFields(const QVariantMap &fields);
    static void checkWrite(const docs::Write &write);
    static void checkQuery(const docs::StructuredQuery &query);
};

}  // namespace cloud
