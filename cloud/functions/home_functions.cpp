// What the home page's screens ask of the server: the owner's reply to a client's review, and a
// short announcement to the business's clients. Both check the caller's access to the business
// themselves and then write as the backend, since the reviews and the announcements are written
// by the server only; each makes one commit, guarded by the update time of what it read.

#include "cloud/auth/random_token.h"
#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/guarded_commit.h"
#include "cloud/rules/access_rules.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/business_path.h"
#include "shared/base/grapheme_text.h"
#include "shared/base/value_readers.h"

namespace cloud {

namespace {

// The longest announcement, in characters as a reader counts them.
constexpr int kMaxAnnouncementLength = 500;

docs::DocsError badRequest() {
    return docs::DocsError(QStringLiteral("invalid-argument"), QStringLiteral("Neispravan zahtjev."));
}
docs::DocsError noAccess() {
    return docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup ovom salonu."));
}

QString textArg(const QVariantMap &args, const char *key) {
    const QVariant v = args.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString) throw badRequest();
    return v.toString();
}

base::BusinessPath businessArg(const QString &text) {
    const base::BusinessPath business = base::BusinessPath::parse(text);
    if (!business.isValid()) throw badRequest();
    return business;
}

// The same call, made by the backend itself: its writes are the server's own.
FunctionCall asBackend(const FunctionCall &call) {
    FunctionCall system = call;
    system.caller = Caller::system();
    return system;
}

QVariant upsertReviewReply(const FunctionCall &call) {
    const QVariantMap args = call.args();
    const base::BusinessPath business =
        base::BusinessPath::fromCityCollection(textArg(args, "cityCollection"), textArg(args, "businessId"));
    if (!business.isValid()) throw badRequest();
    const QVariant batch = args.value(QStringLiteral("reviewBatch"));
    if (!docs::isInteger(batch) || batch.toLongLong() < 1) throw badRequest();
    const QString replyText = textArg(args, "replyText").trimmed();
    if (replyText.isEmpty()) throw badRequest();
    const QVariant reviewIdArg = args.value(QStringLiteral("reviewId"));
    if (reviewIdArg.isValid() && reviewIdArg.typeId() != QMetaType::QString) throw badRequest();
    const QString reviewId = reviewIdArg.toString();

    DocumentStore &store = functionStore(call);
    const AccessRules::Reader read = [&store](const QString &path) { return store.get(Caller::system(), path); };
    // Replies speak for the business to its clients: only its owners give them.
    if (!AccessRules::mayAccess(call.caller, business.path(), read, {QStringLiteral("owner")})) throw noAccess();

    const QString batchPath =
        business.documentPath(QStringLiteral("meta/reviews_batch_") + QString::number(batch.toLongLong()));
    const docs::DocsError missing(QStringLiteral("not-found"), QStringLiteral("Recenzija ne postoji."));
    return runGuarded(asBackend(call), [&](int, const GuardedCommit &commit) -> QVariant {
        if (reviewId.isEmpty()) throw missing;
        const std::optional<docs::Document> doc = store.get(Caller::system(), batchPath);
        if (!doc) throw missing;
        const QVariantMap items = base::asMap(doc->fields.value(QStringLiteral("items"))).value_or(QVariantMap());
        QString key;
        for (auto it = items.cbegin(); it != items.cend() && key.isNull(); ++it) {
            const std::optional<QVariantMap> item = base::asMap(it.value());
            if (!item) continue;
            if (base::textForm(base::firstNonNull(*item, {"reviewId", "id"})) == reviewId) key = it.key();
        }
        if (key.isNull()) throw missing;
        const QString itemsKey = QStringLiteral("items");
        const QList<QPair<docs::FieldPath, QVariant>> fields{
            {docs::FieldPath{itemsKey, key, QStringLiteral("hasReply")}, true},
            {docs::FieldPath{itemsKey, key, QStringLiteral("replyText")}, replyText},
            {docs::FieldPath{itemsKey, key, QStringLiteral("replyUpdatedAt")}, docs::FieldValue::serverTimestamp()}};
        docs::Write write = docs::WriteBuilder::update(batchPath, fields);
        write.precondition = unchangedSince(doc);
        commit({write});
        return QVariantMap{{QStringLiteral("ok"), true}};
    });
}

// Nothing is pushed from here (the desk's backend has no delivery to clients' devices): the
// announcement is kept under the business, and the answer says that nobody was reached.
QVariant sendAnnouncement(const FunctionCall &call) {
    const QVariantMap args = call.args();
    const base::BusinessPath business = businessArg(textArg(args, "businessPath"));
    const QString message = textArg(args, "message").trimmed();
    const int length = base::GraphemeText::count(message);
    if (length < 1 || length > kMaxAnnouncementLength) throw badRequest();
    requireBusinessAccess(call, business.path());

    return runGuarded(asBackend(call), [&](int, const GuardedCommit &commit) -> QVariant {
        // A new id on every attempt: one already taken fails the precondition and is drawn again.
        const QString path = business.documentPath(QStringLiteral("announcements/") + RandomToken::urlSafe(15));
        const QVariantMap fields{{QStringLiteral("message"), message},
                                 {QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp()},
                                 {QStringLiteral("createdBy"), call.caller.email}};
        docs::Write write = docs::WriteBuilder::set(path, fields);
        write.precondition = unchangedSince(std::nullopt);
        commit({write});
        return QVariantMap{{QStringLiteral("ok"), true},
                           {QStringLiteral("sentCount"), qint64(0)},
                           {QStringLiteral("failedCount"), qint64(0)},
                           {QStringLiteral("totalTokens"), qint64(0)}};
    });
}

}  // namespace

void registerHomeFunctions(FunctionRegistry &registry) {
    registry.add(QStringLiteral("upsertOwnerReviewReply"), upsertReviewReply, FunctionAccess::SignedIn,
                 FunctionEffect::MayWrite);
    registry.add(QStringLiteral("sendBusinessAnnouncement"), sendAnnouncement, FunctionAccess::SignedIn,
                 FunctionEffect::MayWrite);
}

}  // namespace cloud
