// The reservation chat's server side: the owner adds, captions and deletes messages, marks the
// chat read and archives it. Every function names its reservation by the full document path,
// acts only for a caller with access to that business, reads the reservation as the caller and
// commits its writes once, guarded by the update time it read. The chat fields are written only
// here (and, for the client's messages, by the client's own side outside the desk).

#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/guarded_commit.h"
#include "cloud/media/media_files.h"
#include "cloud/media/media_key.h"
#include "cloud/media/media_worker.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_chat_ids.h"

#include <QtCore/QUrl>

#include <functional>

namespace cloud {

namespace {

using booking::ChatMessageId;
using booking::ReservationChatPath;

// Compared with QString::size() after trimming, so it counts UTF-16 units: a character outside the
// basic plane, such as most emoji, uses two.
constexpr int kMaxTextLength = 4000;
const QString kOwner = QStringLiteral("owner");

docs::DocsError badRequest() {
    return docs::DocsError(QStringLiteral("invalid-argument"), QStringLiteral("Neispravan zahtjev."));
}
// Thrown inside a guarded attempt, which words every refused access as the business's own:
// this refusal keeps its own words.
struct NotOwnMessage {};

// Wraps the edit and the delete, the two changes that go through ownMessage. NotOwnMessage is
// translated only here, so calling ownMessage under plain runGuarded would let a type that is no
// DocsError escape to the caller.
QVariant guardedOwnChange(const FunctionCall &call,
                          const std::function<QVariant(int attempt, const GuardedCommit &commit)> &attempt) {
    try {
        return runGuarded(call, attempt);
    } catch (const NotOwnMessage &) {
        throw docs::DocsError(QStringLiteral("permission-denied"),
                              QStringLiteral("Možete mijenjati samo svoje poruke."));
    }
}

// The id is a path segment of its own, so the write addresses one entry of the message map and not
// the whole map.
docs::FieldPath messagePath(const QString &id) { return docs::FieldPath{QStringLiteral("chat_messages"), id}; }

// The reservation the call names, after the caller's access to its business was checked.
ReservationChatPath targetOf(const FunctionCall &call) {
    // A missing path, one of another type and one that does not parse all leave the target empty
    // and get the same answer. Access is checked before the reservation is read, so a caller
    // without it is refused whether or not the reservation exists.
    const QVariant path = call.args().value(QStringLiteral("reservationPath"));
    std::optional<ReservationChatPath> target;
    if (path.typeId() == QMetaType::QString) target = ReservationChatPath::parse(path.toString());
    if (!target) {
        throw docs::DocsError(QStringLiteral("invalid-argument"), QStringLiteral("Neispravna putanja rezervacije."));
    }
    requireBusinessAccess(call, target->business().path());
    return *target;
}

// Called inside each guarded attempt, so that a repeated attempt works on a fresh copy. The
// returned document also carries the update time that commitUpdate needs.
docs::Document requireReservation(const FunctionCall &call, const ReservationChatPath &target) {
    std::optional<docs::Document> doc = functionStore(call).get(call.caller, target.path());
    if (!doc) throw docs::DocsError(QStringLiteral("not-found"), QStringLiteral("Rezervacija ne postoji."));
    return *doc;
}

QString stringArg(const QVariantMap &args, const char *key) {
    const QVariant v = args.value(QString::fromLatin1(key));
    // A missing key yields an invalid QVariant and fails here as well. An empty string passes, so
    // callers that need content test for it themselves.
    if (v.typeId() != QMetaType::QString) throw badRequest();
    return v.toString();
}

// A reservation without messages, or with something other than a map in that field, counts as
// having none: the first message can still be added, and a lookup by id ends in not-found.
QVariantMap messagesOf(const docs::Document &reservation) {
    return base::asMap(reservation.fields.value(QStringLiteral("chat_messages"))).value_or(QVariantMap());
}

// The owner's own message `id` of the reservation; refuses any other.
QVariantMap ownMessage(const docs::Document &reservation, const QString &id) {
    const QVariant entry = messagesOf(reservation).value(id);
    const std::optional<QVariantMap> message = base::asMap(entry);
    if (!message) throw docs::DocsError(QStringLiteral("not-found"), QStringLiteral("Poruka ne postoji."));
    // An entry without a sender differs from the owner's value too, so it is refused like a
    // client's message.
    if (message->value(QStringLiteral("sender")) != QVariant(kOwner)) throw NotOwnMessage{};
    return *message;
}

QVariant commitUpdate(const GuardedCommit &commit, const docs::Document &reservation, const QString &path,
                      const QList<QPair<docs::FieldPath, QVariant>> &fields) {
    docs::Write write = docs::WriteBuilder::update(path, fields);
    // Ties the write to the version the checks ran on, so pass the same document that was checked.
    // If two additions read the same version and pick the same id, the later commit meets a
    // changed update time instead of overwriting the first message.
    write.precondition = docs::Precondition::updatedAt(reservation.updateTime);
    commit(QList<docs::Write>{write});
    return QVariantMap{{QStringLiteral("ok"), true}};
}

// The public address of a stored key, as the worker gives it, read by its path alone: the
// backend's origin may differ from the one the desk sees.
bool isPublicAddressOf(const QString &url, const QString &key) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")))
        return false;
    // The slashes stay unescaped and the comparison is made on encoded forms: key "a b/c.jpg"
    // expects "/media/a%20b/c.jpg", and an address with %2F for the slash does not match.
    const QString expected = QStringLiteral("/media/") + QString::fromLatin1(QUrl::toPercentEncoding(key, "/"));
    return parsed.path(QUrl::FullyEncoded) == expected && !parsed.hasQuery() && !parsed.hasFragment();
}

// The key that a stored message's picture has, when it lies in this reservation's chat folder.
QString chatImageKeyOf(const QVariantMap &message, const ReservationChatPath &target) {
    const QString prefix = target.imageFolder();
    QString key = base::textForm(message.value(QStringLiteral("imageKey")));
    // Without a stored key, the key is recovered from the address: the 7 characters of "/media/"
    // are cut and the rest is decoded, so "/media/a%20b.jpg" gives "a b.jpg".
    if (key.isEmpty()) {
        const QUrl url(base::textForm(message.value(QStringLiteral("imageUrl"))).trimmed());
        const QString path = url.path(QUrl::FullyEncoded);
        if (path.startsWith(QLatin1String("/media/"))) key = QUrl::fromPercentEncoding(path.mid(7).toLatin1());
    }
    // Stored data decides which file gets deleted, so a key outside this reservation's folder
    // gives an empty result, and deleteMessage then leaves the files alone.
    if (!key.startsWith(prefix) || !MediaKey::isSafeKey(key)) return {};
    return key;
}

QVariant addMessage(const FunctionCall &call) {
    const ReservationChatPath target = targetOf(call);
    const QVariantMap args = call.args();
    // Only the owner's side calls this; the client's messages never come through the desk.
    if (args.value(QStringLiteral("sender")) != QVariant(kOwner)) throw badRequest();

    QVariantMap entryFields;
    QString givenId;
    if (args.contains(QStringLiteral("image"))) {
        // A message starts as a picture or as text, not both; a caption is added later through
        // updateMessage.
        if (args.contains(QStringLiteral("text"))) throw badRequest();
        givenId = stringArg(args, "messageId");
        if (!ChatMessageId::isValid(givenId)) throw badRequest();
        const std::optional<QVariantMap> image = base::asMap(args.value(QStringLiteral("image")));
        if (!image) throw badRequest();
        const QString key = stringArg(*image, "imageKey");
        const QString url = stringArg(*image, "imageUrl");
        const QVariant size = image->value(QStringLiteral("sizeBytes"));
        // The key must be exactly the one built from this business, reservation and message id, so
        // a message cannot point to a picture of another chat or another message.
        if (key != MediaKey::chatImage(target.business(), target.reservationId(), givenId) ||
            !isPublicAddressOf(url, key))
            throw badRequest();
        if (!docs::isInteger(size) || size.toLongLong() < 1 || size.toLongLong() > MediaWorker::kMaxUploadBytes)
            throw badRequest();
        const QString mediaDir = MediaFiles::folderOf(call.context ? call.context->dataDir : QString());
        // The picture has to be uploaded before its message is added; otherwise the chat would
        // show an address with no file behind it. The context test comes first because a null
        // context gave an empty data folder above.
        if (!call.context || !MediaFiles::exists(mediaDir, key)) {
            throw docs::DocsError(QStringLiteral("failed-precondition"),
                                  QStringLiteral("Slika nije poslana na server."));
        }
        entryFields = {{QStringLiteral("imageUrl"), url},
                       {QStringLiteral("imageKey"), key},
                       {QStringLiteral("sizeBytes"), size.toLongLong()}};
    } else {
        const QString text = stringArg(args, "text").trimmed();
        if (text.isEmpty() || text.size() > kMaxTextLength) throw badRequest();
        entryFields = {{QStringLiteral("text"), text}};
    }

    // The checks above depend on the arguments alone and run once. What depends on the stored
    // messages, including the choice of an id, belongs inside the attempt and is done again after
    // a concurrent change.
    return runGuarded(call, [&](int, const GuardedCommit &commit) -> QVariant {
        const docs::Document reservation = requireReservation(call, target);
        const QVariantMap messages = messagesOf(reservation);
        QString id = givenId;
        if (!id.isEmpty()) {
            if (messages.contains(id))
                throw docs::DocsError(QStringLiteral("already-exists"),
                                      QStringLiteral("Poruka s ovom oznakom već postoji."));
        } else {
            // Steps forward to the first free millisecond: with the ids for 1000 and 1001 taken, a
            // message sent at 1000 gets the id for 1002. The id can therefore run ahead of
            // createdAt, which comes from the server's timestamp.
            qint64 ms = docs::Timestamp::now().toMillis();
            while (messages.contains(ChatMessageId::fromMillis(ms))) ++ms;
            id = ChatMessageId::fromMillis(ms);
        }
        QVariantMap entry = entryFields;
        entry.insert(QStringLiteral("sender"), kOwner);
        entry.insert(QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp());
        // The message, the chat flag, the activity time and the client's unread count go into one
        // write, so the count cannot rise without its message. The increment leaves the arithmetic
        // to the store.
        const QList<QPair<docs::FieldPath, QVariant>> fields{
            {messagePath(id), entry},
            {docs::FieldPath{QStringLiteral("chat")}, true},
            {docs::FieldPath{QStringLiteral("chat_updatedAt")}, docs::FieldValue::serverTimestamp()},
            {docs::FieldPath{QStringLiteral("chat_unread"), QStringLiteral("client")},
             docs::FieldValue::increment(qint64(1))}};
        commitUpdate(commit, reservation, target.path(), fields);
        return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("messageId"), id}};
    });
}

QVariant updateMessage(const FunctionCall &call) {
    const ReservationChatPath target = targetOf(call);
    const QVariantMap args = call.args();
    const QString id = stringArg(args, "messageId");
    if (id.isEmpty()) throw badRequest();
    const QString text = stringArg(args, "text").trimmed();
    // Empty text is let through here, because clearing a picture's caption is allowed; whether the
    // message has a picture is known only after the read below.
    if (text.size() > kMaxTextLength) throw badRequest();
    return guardedOwnChange(call, [&](int, const GuardedCommit &commit) -> QVariant {
        const docs::Document reservation = requireReservation(call, target);
        const QVariantMap message = ownMessage(reservation, id);
        if (text.isEmpty() && base::textForm(message.value(QStringLiteral("imageUrl"))).trimmed().isEmpty())
            throw badRequest();
        // Only the text inside the entry is replaced, so its sender, creation time and picture
        // fields stay. The client's unread count is not raised by an edit.
        return commitUpdate(commit, reservation, target.path(),
                            {{docs::FieldPath{QStringLiteral("chat_messages"), id, QStringLiteral("text")}, text},
                             {docs::FieldPath{QStringLiteral("chat_updatedAt")}, docs::FieldValue::serverTimestamp()}});
    });
}

QVariant deleteMessage(const FunctionCall &call) {
    const ReservationChatPath target = targetOf(call);
    const QString id = stringArg(call.args(), "messageId");
    if (id.isEmpty()) throw badRequest();
    // Lives outside the attempt to carry the key past the commit. It is set only after
    // commitUpdate returns, so an attempt whose commit throws leaves it empty and no file is
    // removed.
    QString imageKey;
    const QVariant result = guardedOwnChange(call, [&](int, const GuardedCommit &commit) -> QVariant {
        const docs::Document reservation = requireReservation(call, target);
        const QVariantMap message = ownMessage(reservation, id);
        const QVariant done =
            commitUpdate(commit, reservation, target.path(),
                         {{messagePath(id), docs::FieldValue::deleteField()},
                          {docs::FieldPath{QStringLiteral("chat_updatedAt")}, docs::FieldValue::serverTimestamp()}});
        imageKey = chatImageKeyOf(message, target);
        return done;
    });
    // After the commit: a picture is never removed from a message that is still shown.
    if (!imageKey.isEmpty() && call.context) MediaFiles::remove(MediaFiles::folderOf(call.context->dataDir), imageKey);
    return result;
}

QVariant markRead(const FunctionCall &call) {
    const ReservationChatPath target = targetOf(call);
    return runGuarded(call, [&](int, const GuardedCommit &commit) -> QVariant {
        const docs::Document reservation = requireReservation(call, target);
        // Leaves chat_updatedAt alone: reading is not chat activity, and moving the time would
        // make a later archive request with the earlier expected time fail.
        return commitUpdate(commit, reservation, target.path(),
                            {{docs::FieldPath{QStringLiteral("chat_unread"), QStringLiteral("owner")}, qint64(0)}});
    });
}

QVariant setArchived(const FunctionCall &call) {
    const ReservationChatPath target = targetOf(call);
    const QVariantMap args = call.args();
    const QVariant archived = args.value(QStringLiteral("archived"));
    if (archived.typeId() != QMetaType::Bool) throw badRequest();
    // Stays empty when the caller sends no expected time; archiving then goes ahead without
    // comparing times.
    std::optional<qint64> expected;
    if (args.contains(QStringLiteral("expectedChatUpdatedAtMs"))) {
        const QVariant v = args.value(QStringLiteral("expectedChatUpdatedAtMs"));
        if (!docs::isInteger(v)) throw badRequest();
        expected = v.toLongLong();
    }
    return runGuarded(call, [&](int, const GuardedCommit &commit) -> QVariant {
        const docs::Document reservation = requireReservation(call, target);
        if (archived.toBool() && expected) {
            const std::optional<docs::Timestamp> stored =
                docs::asTimestamp(reservation.fields.value(QStringLiteral("chat_updatedAt")));
            // With 5000 expected, a stored time of 5001 refuses and 5000 passes. Edits and
            // deletions move chat_updatedAt too, so they also block archiving. A message landing
            // between this read and the commit changes the update time, and the repeated attempt
            // then sees the newer chat time. Taking a chat out of the archive skips the
            // comparison.
            if (stored && stored->toMillis() > *expected) {
                throw docs::DocsError(QStringLiteral("failed-precondition"),
                                      QStringLiteral("Stigla je nova poruka; chat nije arhiviran."));
            }
        }
        return commitUpdate(
            commit, reservation, target.path(),
            {{docs::FieldPath{QStringLiteral("chat_state"), QStringLiteral("ownerArchived")}, archived.toBool()}});
    });
}

}  // namespace

void registerChatFunctions(FunctionRegistry &registry) {
    // These strings are the names callers use, so they must stay as they are even if a handler is
    // renamed.
    registry.add(QStringLiteral("reservation_add_chat_message"), addMessage);
    registry.add(QStringLiteral("reservation_update_chat_message"), updateMessage);
    registry.add(QStringLiteral("reservation_delete_chat_message"), deleteMessage);
    registry.add(QStringLiteral("reservation_mark_chat_read"), markRead);
    registry.add(QStringLiteral("reservation_set_chat_archived"), setArchived);
}

}  // namespace cloud
