// The chat server functions against the real backend, called as the desk calls them: what each
// writes, and that every refusal (path, access, sender, message, arguments) changes nothing.

#include "cloud/functions/function_test_kit.h"

#include "core/firebase/callable_fallback.h"
#include "core/media/r2_media_service.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/booking/reservation_chat_ids.h"
#include "support/test_main.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace {

const QString kChatBusiness = QStringLiteral("business_sarajevo/b1");
const QString kPath = QStringLiteral("business_sarajevo/b1/reservations_slots/r1");
// This id is repeated inside kImageKey as the file's name. The two have to change together, or the
// seeded message would point at a picture of another id.
const QString kImageId = QStringLiteral("m_1700000000000_e24ff");
const QString kImageKey = QStringLiteral("business_sarajevo/b1/chat/r1/m_1700000000000_e24ff.jpg");
// Five seconds after the time that message() gives the seeded entries. Cases compare with it to
// tell whether a call moved the chat's update time.
constexpr qint64 kUpdatedMs = 1700000005000;

// Encodes a real 8 by 8 picture in memory, so that the stored and uploaded bytes are a proper
// JPEG. The buffer has to be open for writing before the image is saved into it.
QByteArray jpeg() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The extra fields go in last, so an extra "sender" or "createdAt" would replace the default one.
QVariantMap message(const QString &sender, const QVariantMap &extra = {}) {
    QVariantMap m{{"sender", sender}, {"createdAt", QVariant::fromValue(docs::Timestamp::fromMillis(1700000000000))}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

// "alice" owns business_sarajevo/b1 with reservation r1 (a client message "c1", the owner's
// text "o1" and the owner's image kImageId, whose file is stored); "bob" owns another business;
// "nobody" has no owner record. Alice is signed in.
struct Fixture {
    testkit::Backend backend;
    // Starts with an empty address and is replaced in the constructor, where the running backend
    // can be asked for its own.
    core::R2MediaService media{QString()};
    // Users come first, then the salon and its reservation, then the picture's file. Alice signs
    // in last, so a case that needs another caller signs in again after the fixture is built.
    Fixture() {
        backend.addUser("alice", {kChatBusiness});
        backend.addUser("bob", {"business_mostar/b2"});
        backend.addAccount("nobody");
        backend.cloud().seed(kChatBusiness, {{"name", "Salon"}});
        // The unread counts start uneven, 2 for the owner and 0 for the client, so a case can tell
        // which side a call changed. The status and the messages are written straight to the
        // store, without passing through the functions under test.
        backend.cloud().seed(
            kPath, {{"status", "confirmed"},
                    {"chat", true},
                    {"chat_unread", QVariantMap{{"owner", qint64(2)}, {"client", qint64(0)}}},
                    {"chat_updatedAt", QVariant::fromValue(docs::Timestamp::fromMillis(kUpdatedMs))},
                    {"chat_messages",
                     QVariantMap{{"c1", message("client", {{"text", "Dobar dan"}})},
                                 {"o1", message("owner", {{"text", "Zdravo"}})},
                                 {kImageId, message("owner", {{"imageUrl", backend.url("/media/" + kImageKey)},
                                                              {"imageKey", kImageKey}})}}}});
        putFile(kImageKey);
        media = core::R2MediaService(backend.url("/worker"));
        backend.signIn("alice");
    }
    // Puts a file where the backend keeps media, without an upload. A failed QVERIFY here marks
    // the test as failed but returns only from this helper, so the caller runs on.
    void putFile(const QString &key) {
        const QString path = backend.dataDir() + "/media/" + key;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg());
    }
    bool stored(const QString &key) const { return QFileInfo::exists(backend.dataDir() + "/media/" + key); }
    // The call's error message; "" when it succeeded.
    QString call(const QString &name, const QVariantMap &args) {
        // Success comes back as an empty string, so comparing with QString() prints the server's
        // message when a call fails. The AppError's own message is preferred because the refusal
        // rows compare it exactly; other errors fall back to their general text.
        const auto out = testkit::run(core::CallableFallback::call(name, args));
        if (out.ok()) return {};
        const auto e = out.errorAs<base::AppError>();
        return e ? e->message() : out.errorText();
    }
    // Reads the store directly, not through a function, and dereferences the answer, so the
    // reservation must exist. The document is returned by value: one kept from before a call does
    // not change with it.
    docs::Document reservation() { return *backend.cloud().read(kPath); }
    QVariantMap messages() { return reservation().fields.value("chat_messages").toMap(); }
};

// The size is a QVariant so that a row can send another number or kind. The default of 1200 is
// only what the request claims and is not measured from the bytes of jpeg().
QVariantMap image(const QString &key, const QString &url, const QVariant &size = qint64(1200)) {
    return {{"imageUrl", url}, {"imageKey", key}, {"sizeBytes", size}};
}

}  // namespace

// Each case builds its own Fixture, and so its own backend, so no case depends on what another
// wrote or on the order they run in.
class TstChatFunctions : public QObject {
    Q_OBJECT
private slots:
    void textMessage();
    void imageMessageWithCaption();
    void deleteRemovesTheEntryAndItsPicture();
    void readMarkAndArchive();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
};

void TstChatFunctions::textMessage() {
    Fixture f;
    QCOMPARE(f.call("reservation_add_chat_message",
                    {{"reservationPath", kPath}, {"text", "  Vidimo se u 10.  "}, {"sender", "owner"}}),
             QString());
    const QVariantMap data = f.reservation().fields;
    const QVariantMap all = data.value("chat_messages").toMap();
    // Three seeded messages and the new one. A smaller number would mean that the write replaced
    // the map or one of its entries.
    QCOMPARE(all.size(), 4);
    // The request carried no id, so the server chose one. It is found by the trimmed text; if the
    // blanks had been kept, nothing would match and the id would stay empty for the check below.
    QString id;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.value().toMap().value("text") == QVariant("Vidimo se u 10.")) id = it.key();
    QVERIFY2(booking::ChatMessageId::isValid(id), qPrintable(id));
    const QVariantMap entry = all.value(id).toMap();
    QCOMPARE(entry.value("sender").toString(), QStringLiteral("owner"));
    QVERIFY(docs::isTimestamp(entry.value("createdAt")));
    QCOMPARE(data.value("chat"), QVariant(true));
    // The server stamps the chat with its own time, which is later than the seeded one.
    QVERIFY(docs::asTimestamp(data.value("chat_updatedAt"))->toMillis() > kUpdatedMs);
    // A message from the owner is unread for the client only: the client's count goes from 0 to 1
    // while the owner's stays at 2.
    QCOMPARE(data.value("chat_unread").toMap().value("client"), QVariant(qint64(1)));
    QCOMPARE(data.value("chat_unread").toMap().value("owner"), QVariant(qint64(2)));
}

void TstChatFunctions::imageMessageWithCaption() {
    Fixture f;
    // For a picture the caller picks the id, because the upload's key is made for that id before
    // there is a message.
    const QString id = booking::ChatMessageId::fromMillis(1700000123456);
    // The order is fixed: presign, upload, then add the message. Adding it first would be refused,
    // as the "image never uploaded" row shows.
    const auto presigned =
        testkit::run(f.media.presignReservationChatImagePut(base::BusinessPath::parse(kChatBusiness), "r1", id));
    QVERIFY2(presigned.ok(), qPrintable(presigned.errorText()));
    const core::PresignedUpload p = *presigned.value;
    QVERIFY(testkit::run(f.media.uploadImageToPresignedUrl(jpeg(), "image/jpeg", p.uploadUrl)).ok());

    // The key and public address come from the presigned answer and are passed on unchanged, since
    // the server checks that they fit the reservation and the message id.
    QCOMPARE(
        f.call(
            "reservation_add_chat_message",
            {{"reservationPath", kPath}, {"messageId", id}, {"sender", "owner"}, {"image", image(p.key, p.publicUrl)}}),
        QString());
    QCOMPARE(
        f.call("reservation_update_chat_message", {{"reservationPath", kPath}, {"messageId", id}, {"text", " Ova? "}}),
        QString());
    // The caption is added to the entry and does not replace it: address and sender are still
    // there, and " Ova? " was stored trimmed.
    const QVariantMap entry = f.messages().value(id).toMap();
    QCOMPARE(entry.value("imageUrl").toString(), p.publicUrl);
    QCOMPARE(entry.value("text").toString(), QStringLiteral("Ova?"));
    QCOMPARE(entry.value("sender").toString(), QStringLiteral("owner"));
    // A caption may be cleared again on an image, never on a text.
    QCOMPARE(f.call("reservation_update_chat_message", {{"reservationPath", kPath}, {"messageId", id}, {"text", " "}}),
             QString());
    // A missing field also reads as an empty string, so this accepts both a removed caption and an
    // empty one.
    QCOMPARE(f.messages().value(id).toMap().value("text").toString(), QString());
    // The same id again is refused: one id, one message.
    QVERIFY(!f.call("reservation_add_chat_message", {{"reservationPath", kPath},
                                                     {"messageId", id},
                                                     {"sender", "owner"},
                                                     {"image", image(p.key, p.publicUrl)}})
                 .isEmpty());
}

void TstChatFunctions::deleteRemovesTheEntryAndItsPicture() {
    Fixture f;
    // Shows that the picture is there to begin with; without this, the later check that it is gone
    // could pass on a file that never existed.
    QVERIFY(f.stored(kImageKey));
    QCOMPARE(f.call("reservation_delete_chat_message", {{"reservationPath", kPath}, {"messageId", kImageId}}),
             QString());
    QVERIFY(!f.messages().contains(kImageId));
    QVERIFY(!f.stored(kImageKey));
    // A deletion counts as a change to the chat and moves its update time, unlike a read mark.
    QVERIFY(docs::asTimestamp(f.reservation().fields.value("chat_updatedAt"))->toMillis() > kUpdatedMs);
    // "o1" has no picture, so the deletion must also work with no file to remove. Of the three
    // seeded messages only the client's is then left.
    QCOMPARE(f.call("reservation_delete_chat_message", {{"reservationPath", kPath}, {"messageId", "o1"}}), QString());
    QCOMPARE(f.messages().keys(), QStringList{"c1"});
}

void TstChatFunctions::readMarkAndArchive() {
    Fixture f;
    // No side is named in the request: the caller is the salon's owner, so it is the owner's count
    // that drops from 2 to 0.
    QCOMPARE(f.call("reservation_mark_chat_read", {{"reservationPath", kPath}}), QString());
    QVariantMap data = f.reservation().fields;
    QCOMPARE(data.value("chat_unread").toMap().value("owner"), QVariant(qint64(0)));
    // Reading must leave the update time alone. The archive call below depends on it, as it
    // expects exactly kUpdatedMs.
    QCOMPARE(docs::asTimestamp(data.value("chat_updatedAt"))->toMillis(), kUpdatedMs);

    // The expected time says which state of the chat the caller has seen. It equals the stored one
    // here, so archiving goes through; the last refusal row sends one that is a millisecond older.
    QCOMPARE(f.call("reservation_set_chat_archived",
                    {{"reservationPath", kPath}, {"archived", true}, {"expectedChatUpdatedAtMs", kUpdatedMs}}),
             QString());
    QCOMPARE(f.reservation().fields.value("chat_state").toMap().value("ownerArchived"), QVariant(true));
    // Without an expected time the flag is set whatever the chat's update time is, both when
    // taking a chat out of the archive and when putting it back.
    QCOMPARE(f.call("reservation_set_chat_archived", {{"reservationPath", kPath}, {"archived", false}}), QString());
    QCOMPARE(f.reservation().fields.value("chat_state").toMap().value("ownerArchived"), QVariant(false));
    QCOMPARE(f.call("reservation_set_chat_archived", {{"reservationPath", kPath}, {"archived", true}}), QString());
    QCOMPARE(f.reservation().fields.value("chat_state").toMap().value("ownerArchived"), QVariant(true));
}

void TstChatFunctions::refusalsChangeNothing_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<QString>("expected");
    const QString add = "reservation_add_chat_message";
    const QString bad = "Neispravan zahtjev.";
    const QString badPath = "Neispravna putanja rezervacije.";
    const QString noAccess = "Nemate pristup ovom salonu.";
    const QString notOwn = QString::fromUtf8("Možete mijenjati samo svoje poruke.");
    // A request that is good as it stands. Most rows spoil one thing in it, so the refusal can be
    // laid to that one thing.
    const QVariantMap text{{"reservationPath", kPath}, {"text", "Zdravo"}, {"sender", "owner"}};
    // The map is taken by value, so each row changes its own copy and the shared request stays
    // good for the rows after it.
    const auto with = [](QVariantMap m, const QString &k, const QVariant &v) {
        m.insert(k, v);
        return m;
    };
    const auto without = [](QVariantMap m, const QString &k) {
        m.remove(k);
        return m;
    };
    // An id of the right form that no seeded message has. The key and the address are built from
    // it, so all three agree until a row breaks one of them.
    const QString newId = booking::ChatMessageId::fromMillis(1700000999999);
    const QString newKey = "business_sarajevo/b1/chat/r1/" + newId + ".jpg";
    // Nothing is uploaded to this address and its host is not the fixture's backend. The row
    // "image never uploaded" sends it unaltered and expects the complaint about the missing
    // picture, not one about the address.
    const QString url = "http://127.0.0.1:1/media/" + newKey;
    const QVariantMap img{
        {"reservationPath", kPath}, {"messageId", newId}, {"sender", "owner"}, {"image", image(newKey, url)}};

    QTest::newRow("path of three parts") << "alice" << add
                                         << with(text, "reservationPath", "business_sarajevo/b1/reservations_slots")
                                         << badPath;
    // Four parts, as in a good path, so counting the parts is not enough: ".." in place of the
    // reservation's id has to be refused as well.
    QTest::newRow("path climbing up") << "alice" << add
                                      << with(text, "reservationPath", "business_sarajevo/b1/reservations_slots/..")
                                      << badPath;
    QTest::newRow("path of another collection")
        << "alice" << add << with(text, "reservationPath", "business_sarajevo/b1/clients/r1") << badPath;
    QTest::newRow("path not a text") << "alice"
                                     << "reservation_mark_chat_read" << QVariantMap{{"reservationPath", qint64(1)}}
                                     << badPath;
    // The request is the good one and only the caller is wrong. Bob does own a business, so having
    // an owner record is not enough.
    QTest::newRow("another business's owner") << "bob" << add << text << noAccess;
    QTest::newRow("no owner record") << "nobody"
                                     << "reservation_mark_chat_read" << QVariantMap{{"reservationPath", kPath}}
                                     << noAccess;
    // The path lies in Alice's own salon, so she has access and the answer is about the
    // reservation that is not there.
    QTest::newRow("no such reservation") << "alice" << add
                                         << with(text, "reservationPath", kChatBusiness + "/reservations_slots/r9")
                                         << "Rezervacija ne postoji.";
    QTest::newRow("writing as the client") << "alice" << add << with(text, "sender", "client") << bad;
    QTest::newRow("no sender") << "alice" << add << without(text, "sender") << bad;
    QTest::newRow("blank text") << "alice" << add << with(text, "text", "   ") << bad;
    QTest::newRow("text too long") << "alice" << add << with(text, "text", QString(4001, 'a')) << bad;
    QTest::newRow("image with a text") << "alice" << add << with(img, "text", "x") << bad;
    // Begins like a real id but does not have the full form, so checking only the "m_" prefix
    // would let it through.
    QTest::newRow("image id of another form") << "alice" << add << with(img, "messageId", "m_1_2") << bad;
    // Key and address are changed along with the id, so the three still agree and the picture is
    // stored. What is left to refuse is the id that a message already has.
    QTest::newRow("image id already used")
        << "alice" << add
        << with(with(img, "messageId", kImageId), "image", image(kImageKey, "http://127.0.0.1:1/media/" + kImageKey))
        << QString::fromUtf8("Poruka s ovom oznakom već postoji.");
    // Key and address agree with each other here, but both name r2 while the path names r1. The
    // key has to be checked against the reservation and not only against the address.
    QTest::newRow("image key of another reservation")
        << "alice" << add
        << with(img, "image",
                image("business_sarajevo/b1/chat/r2/" + newId + ".jpg",
                      "http://127.0.0.1:1/media/business_sarajevo/b1/chat/r2/" + newId + ".jpg"))
        << bad;
    // The opposite case: the key is right for the reservation, but the address ends in another
    // file.
    QTest::newRow("image address of another key")
        << "alice" << add << with(img, "image", image(newKey, "http://127.0.0.1:1/media/x.jpg")) << bad;
    QTest::newRow("image address not http")
        << "alice" << add << with(img, "image", image(newKey, "file:///media/" + newKey)) << bad;
    QTest::newRow("image of no bytes") << "alice" << add << with(img, "image", image(newKey, url, qint64(0))) << bad;
    // 15 * 1024 * 1024 + 1 is 15728641, a single byte over the limit.
    QTest::newRow("image over 15 MiB") << "alice" << add
                                       << with(img, "image", image(newKey, url, qint64(15 * 1024 * 1024 + 1))) << bad;
    QTest::newRow("image never uploaded") << "alice" << add << img << "Slika nije poslana na server.";
    // The new text is a good one, so the refusal rests on the sender of "c1" alone.
    QTest::newRow("caption of the client's message")
        << "alice"
        << "reservation_update_chat_message"
        << QVariantMap{{"reservationPath", kPath}, {"messageId", "c1"}, {"text", "x"}} << notOwn;
    // The same blank text is accepted as a caption in imageMessageWithCaption; a text message
    // would have nothing left to show.
    QTest::newRow("empty text of a text message")
        << "alice"
        << "reservation_update_chat_message"
        << QVariantMap{{"reservationPath", kPath}, {"messageId", "o1"}, {"text", " "}} << bad;
    QTest::newRow("update of another business")
        << "bob"
        << "reservation_update_chat_message"
        << QVariantMap{{"reservationPath", kPath}, {"messageId", "o1"}, {"text", "x"}} << noAccess;
    QTest::newRow("deleting the client's message")
        << "alice"
        << "reservation_delete_chat_message" << QVariantMap{{"reservationPath", kPath}, {"messageId", "c1"}} << notOwn;
    // Aimed at the seeded picture, so the check that its file is still stored tells whether the
    // refusal came before anything was removed.
    QTest::newRow("deleting in another business")
        << "bob"
        << "reservation_delete_chat_message" << QVariantMap{{"reservationPath", kPath}, {"messageId", kImageId}}
        << noAccess;
    // The flag is the text "yes" and not a boolean. It must be refused and not read as true.
    QTest::newRow("archive without a flag")
        << "alice"
        << "reservation_set_chat_archived" << QVariantMap{{"reservationPath", kPath}, {"archived", "yes"}} << bad;
    // The caller last saw the chat one millisecond before its stored update time, so something has
    // arrived that it does not know of, and archiving would hide it.
    QTest::newRow("archive after a new message")
        << "alice"
        << "reservation_set_chat_archived"
        << QVariantMap{{"reservationPath", kPath}, {"archived", true}, {"expectedChatUpdatedAtMs", kUpdatedMs - 1}}
        << "Stigla je nova poruka; chat nije arhiviran.";
}

void TstChatFunctions::refusalsChangeNothing() {
    QFETCH(QString, who);
    QFETCH(QString, name);
    QFETCH(QVariantMap, args);
    QFETCH(QString, expected);
    // The fixture signs Alice in, so the row's own caller has to be signed in after it. The
    // document is read before the call to have something to compare with.
    Fixture f;
    const docs::Document before = f.reservation();
    f.backend.signIn(who);
    QCOMPARE(f.call(name, args), expected);
    const docs::Document after = f.reservation();
    // The update time catches even a write that puts back equal values, which comparing the fields
    // alone would miss.
    QCOMPARE(after.updateTime, before.updateTime);
    QCOMPARE(after.fields, before.fields);
    // The picture lies outside the document, so it needs its own check: a refused deletion must
    // not have removed the file first.
    QVERIFY(f.stored(kImageKey));
}

ZD_REGISTER_TEST(TstChatFunctions)
#include "tst_chat_functions.moc"
