#pragma once

#include "platform/docs/document_snapshot.h"
#include "platform/docs/listener_registration.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/field_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

namespace docs {

class CollectionReference;
namespace detail {
class FirestoreClient;
}

// Where get() reads: Default serves a document that a live listener holds from that listener's
// state and asks the backend otherwise; Server always asks the backend; Cache never does.
enum class Source { Default, Server, Cache };
// Whether listeners also hear of snapshots that differ only in their metadata (a write
// confirmed with the same data, the connection lost or back).
enum class MetadataChanges { Exclude, Include };

struct SetOptions {
    bool merge = false;  // merge nested maps key by key instead of replacing the document
};

using DocumentListener = std::function<void(const DocumentSnapshot &)>;
using ErrorListener = std::function<void(const DocsError &)>;

// The address of one document. Cheap to copy; every operation fails with DocsError (codes such
// as "not-found", "permission-denied", "invalid-argument", "unavailable").
class DocumentReference {
public:
    DocumentReference() = default;
    // Throws DocsError "invalid-argument" unless `path` names a document.
    DocumentReference(std::shared_ptr<detail::FirestoreClient> client, QString path);

    bool isValid() const { return m_client != nullptr; }
    QString id() const;
    const QString &path() const { return m_path; }
    CollectionReference parent() const;
    CollectionReference collection(const QString &relativePath) const;

    QCoro::Task<DocumentSnapshot> get(Source source = Source::Default) const;
    QCoro::Task<> set(const QVariantMap &data, SetOptions options = {}) const;
    // Top-level keys are dotted paths ("emps.e1.availability"); fails "not-found" when the
    // document does not exist.
    QCoro::Task<> update(const QVariantMap &dottedFields) const;
    // Paths as explicit segments, for names that hold "." or free text.
    QCoro::Task<> update(const QList<QPair<FieldPath, QVariant>> &fields) const;
    QCoro::Task<> remove() const;

    // The current state first, then every change. A refused or broken listen calls onError once
    // and stops; a lost connection is retried and the missed state delivered.
    ListenerRegistration addSnapshotListener(DocumentListener onNext, ErrorListener onError = {},
                                             MetadataChanges metadata = MetadataChanges::Exclude) const;

    std::shared_ptr<detail::FirestoreClient> client() const { return m_client; }
    friend bool operator==(const DocumentReference &a, const DocumentReference &b) {
        return a.m_client == b.m_client && a.m_path == b.m_path;
    }

private:
    std::shared_ptr<detail::FirestoreClient> m_client;
    QString m_path;
};

}  // namespace docs
