// The client book's server side: deleting a client for the owner. The record and every stored
// form of the client's entry in the clients index go in one commit, guarded by the update times
// read, and read again when someone else wrote meanwhile (runGuarded). Reservations, exemptions, the blocked
// list, health cards and the employees' lists stay as they are.

#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/guarded_commit.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/clients_index/client_index_key.h"
#include "shared/clients_index/clients_index_doc.h"

#include <QtCore/QSet>

namespace cloud {

namespace {

using clients_index::ClientIndexKey;
using clients_index::ClientsIndexDoc;

docs::DocsError badRequest() {
    return docs::DocsError(QStringLiteral("invalid-argument"), QStringLiteral("Neispravan zahtjev."));
}

QString segmentArg(const QVariantMap &args, const char *key) {
    const QVariant v = args.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString) throw badRequest();
    const QString s = v.toString().trimmed();
    if (!base::BusinessPath::isValidSegment(s)) throw badRequest();
    return s;
}

// The keys of the index that stand for the client: its own key forms and every entry whose
// merged "id" is the client. A key form names the client only while its entry carries no other
// client's id: a manual client may share an e-mail address (and so its e-mail key) with another.
QSet<QString> clientKeys(const QVariantMap &index, const QString &clientId, const QString &recordEmail) {
    QSet<QString> keys;
    const QMap<QString, QVariantMap> entries = ClientsIndexDoc::mergeEntries(index);
    for (const QString &k : ClientIndexKey::allKeysFor(clientId, recordEmail)) {
        const auto entry = entries.constFind(k);
        const QString owner =
            entry == entries.cend() ? QString() : base::textForm(entry->value(QStringLiteral("id"))).trimmed();
        if (owner.isEmpty() || owner == clientId) keys.insert(k);
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (base::textForm(it.value().value(QStringLiteral("id"))).trimmed() == clientId) keys.insert(it.key());
    }
    return keys;
}

// Every field of the index that holds one of `keys`, as explicit segment paths.
QList<QPair<docs::FieldPath, QVariant>> indexDeletions(const QVariantMap &index, const QSet<QString> &keys) {
    QList<QPair<docs::FieldPath, QVariant>> out;
    const QVariant gone = docs::FieldValue::deleteField();
    const auto nested = base::asMap(index.value(QStringLiteral("clients")));
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const QString &name = it.key();
        if (name.startsWith(QLatin1String("clients."))) {
            const QString rest = name.mid(8);
            const qsizetype dot = rest.indexOf(QLatin1Char('.'));
            if (keys.contains(dot < 0 ? rest : rest.left(dot))) out.append({docs::FieldPath{name}, gone});
        } else if (name.startsWith(QLatin1String("letters."))) {
            const QString rest = name.mid(8);
            const qsizetype dot = rest.indexOf(QLatin1Char('.'));
            if (dot >= 0 && keys.contains(rest.mid(dot + 1))) out.append({docs::FieldPath{name}, gone});
        }
    }
    if (nested) {
        for (const QString &key : keys) {
            if (nested->contains(key)) out.append({docs::FieldPath{QStringLiteral("clients"), key}, gone});
        }
    }
    return out;
}

QVariant deleteClient(const FunctionCall &call) {
    const QVariantMap args = call.args();
    const QString citySlug = segmentArg(args, "citySlug");
    const QString businessId = segmentArg(args, "businessId");
    const QString clientId = segmentArg(args, "clientId");
    const base::BusinessPath business = base::BusinessPath::fromParts(citySlug, businessId);
    if (!business.isValid()) throw badRequest();
    DocumentStore &store = functionStore(call);
    requireBusinessAccess(call, business.path());

    const QString recordPath = base::BusinessDocs::client(business, clientId);
    const QString indexPath = base::BusinessDocs::clientsIndex(business);
    // Every booking of the business writes the index too: the guarded commit keeps those races
    // from refusing the deletion.
    return runGuarded(
        call,
        [&](int, const GuardedCommit &commit) -> QVariant {
            const std::optional<docs::Document> record = store.get(call.caller, recordPath);
            const std::optional<docs::Document> index = store.get(call.caller, indexPath);
            const QString email = record ? base::textForm(record->fields.value(QStringLiteral("email"))) : QString();
            const QVariantMap indexData = index ? index->fields : QVariantMap();
            const QList<QPair<docs::FieldPath, QVariant>> deletions =
                indexDeletions(indexData, clientKeys(indexData, clientId, email));
            if (!record && deletions.isEmpty())
                throw docs::DocsError(QStringLiteral("not-found"), QStringLiteral("Klijent ne postoji."));

            QList<docs::Write> writes;
            docs::Write removeRecord = docs::WriteBuilder::remove(recordPath);
            removeRecord.precondition = unchangedSince(record);
            writes << removeRecord;
            // A record without an index entry has nothing to clear there (and an update needs a field).
            if (index && !deletions.isEmpty()) {
                docs::Write clearIndex = docs::WriteBuilder::update(indexPath, deletions);
                clearIndex.precondition = docs::Precondition::updatedAt(index->updateTime);
                writes << clearIndex;
            }
            commit(writes);
            return QVariantMap{{QStringLiteral("ok"), true}};
        },
        QStringLiteral("Klijent se upravo mijenja. Pokušajte ponovo."));
}

}  // namespace

void registerClientFunctions(FunctionRegistry &registry) {
    registry.add(QStringLiteral("ownerDeleteClient"), deleteClient);
}

}  // namespace cloud
