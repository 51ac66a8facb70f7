// The owner's chat without its screen: message ids and argument maps, how the reservation's
// messages read and group, the read mark, the send pipeline and the consultation actions on the
// real backend.

#include "chat_backend.h"

#include "core/app_context.h"
#include "core/media/r2_media_service.h"
#include "features/calendar/chat/owner_chat_archive_service.h"
#include "features/calendar/chat/owner_chat_consultation.h"
#include "features/calendar/chat/owner_chat_messages.h"
#include "features/calendar/chat/owner_chat_send_pipeline.h"
#include "features/calendar/chat/owner_reservation_chat_sender.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/net/backend_settings.h"
#include "shared/base/app_error.h"
#include "shared/booking/reservation_chat_ids.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using chattests::ChatBackend;
using chattests::kReservationPath;
using testsupport::await;

namespace {

QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

core::PreparedUploadImage image() {
    core::PreparedUploadImage out;
    // The length 20 is the four escaped bytes plus the sixteen characters after them, so it has to
    // change with the literal. The space also ends the last hex escape; a letter a directly behind
    // it would be read as part of the number.
    out.bytes = QByteArray("\xff\xd8\xff\xe0 a small picture", 20);
    return out;
}

// Turns the outcome of a task into text that can be compared: the error's text when it throws, an
// empty string when it succeeds. Prefixes in the expected texts, such as "Exception: ", come from
// this conversion.
QString failureOf(QCoro::Task<void> task) {
    try {
        await(std::move(task));
    } catch (const std::exception &e) {
        return base::AppError::textOf(e);
    }
    return {};
}

// Drops the bool result so that the call fits failureOf, which takes a task without a value. The
// object is passed by pointer and must outlive the task.
QCoro::Task<void> finishOnly(const OwnerChatConsultation *actions) { co_await actions->finishServiceOnDemand(); }

// The messages of one kind of the chat.
QStringList ids(const QVariantMap &messages, const std::function<bool(const QVariantMap &)> &keep) {
    // The map iterates in key order, so the ids come out sorted. An entry that is not a map
    // reaches the filter as an empty map.
    QStringList out;
    for (auto it = messages.cbegin(); it != messages.cend(); ++it)
        if (keep(it.value().toMap())) out << it.key();
    return out;
}

}  // namespace

// Tests that need a server build their own ChatBackend, so documents, media files and call counts
// do not carry over from one test or data row to the next. The others check static functions and
// plain values without a backend.
class TestOwnerChat : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and data row, also after a failed one. Without
    // it the fixed instant set in messageIds would still be the time for the tests that follow.
    void cleanup() { platform::Clock::setNowForTesting({}); }
    void messageIds_data();
    void messageIds();
    void reservationPaths_data();
    void reservationPaths();
    void argumentMaps_data();
    void argumentMaps();
    void readingAndGrouping();
    void readMark();
    void archiveFollowsTheTimeSeen();
    void sendText();
    void sendImage_data();
    void sendImage();
    void failedRecordDeletesTheUpload();
    void failedPresignSendsNothing();
    void failedCaptionKeepsTheImageMessage();
    void consultationStatus_data();
    void consultationStatus();
    void consultationStatusKeepsADeletedReservationDeleted();
    void healthCardCountsOnlyWhenActive();
    void finishServiceOnDemand();
    void deletableImagesAreTheReservationsOwn();
};

void TestOwnerChat::messageIds_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("id");
    // The suffix is the time modulo 1048575 in hex: 1700000000000 leaves 926975, which is e24ff.
    QTest::newRow("the documented instant") << qint64(1700000000000) << "m_1700000000000_e24ff";
    // A remainder of 0 is written as a single digit and not padded to five.
    QTest::newRow("a multiple of the modulus") << qint64(1048575) * 1621234 << "m_1699985441550_0";
    // The remainder is 1048574, the largest possible one, so the suffix never grows beyond five
    // digits.
    QTest::newRow("one below a multiple") << qint64(1048575) * 1621234 - 1 << "m_1699985441549_ffffe";
}

void TestOwnerChat::messageIds() {
    QFETCH(qint64, ms);
    QFETCH(QString, id);
    // The id is built from the clock alone, so a fixed instant makes it predictable.
    platform::Clock::setNowForTesting([ms] { return QDateTime::fromMSecsSinceEpoch(ms); });
    QCOMPARE(OwnerReservationChatSender::buildMessageId(), id);
    QVERIFY(booking::ChatMessageId::isValid(id));
    // An extra digit spoils every one of these ids, also the short one, where 0 becomes 00. The
    // validity check therefore cannot simply accept a run of hex digits of any length.
    QVERIFY(!booking::ChatMessageId::isValid(id + "0"));
}

// Runs each path through two parsers that differ on purpose in strictness: the desk's reader takes
// the pieces it needs, while the other accepts only the exact form of the first row.
void TestOwnerChat::reservationPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("read");  // "city|business|reservation" as the desk reads it; "" none
    QTest::addColumn<bool>("exact");    // what the server accepts
    QTest::newRow("a reservation") << "business_sa/b1/reservations_slots/r1"
                                   << "business_sa|b1|r1" << true;
    // The desk's reader skips empty pieces, so the doubled and the closing slash still leave four
    // usable ones.
    QTest::newRow("doubled slashes") << "business_sa//b1/reservations_slots/r1/"
                                     << "business_sa|b1|r1" << false;
    // The reservation id would be the fourth piece, so the desk reads no identity at all.
    QTest::newRow("three pieces") << "business_sa/b1/reservations_slots"
                                  << "" << false;
    // The third piece is not compared with a collection name when the desk reads the path.
    QTest::newRow("another collection") << "business_sa/b1/clients/r1"
                                        << "business_sa|b1|r1" << false;
    // The first piece is handed on as it stands, even without the prefix the strict parser wants.
    QTest::newRow("no city collection") << "sa/b1/reservations_slots/r1"
                                        << "sa|b1|r1" << false;
    // The desk's reader returns the two dots as an ordinary id, so code that builds paths from its
    // result cannot count on them having been refused.
    QTest::newRow("climbing up") << "business_sa/b1/reservations_slots/.."
                                 << "business_sa|b1|.." << false;
    // Pieces after the fourth are ignored by the desk's reader.
    QTest::newRow("five pieces") << "business_sa/b1/reservations_slots/r1/x"
                                 << "business_sa|b1|r1" << false;
}

void TestOwnerChat::reservationPaths() {
    QFETCH(QString, path);
    QFETCH(QString, read);
    QFETCH(bool, exact);
    const auto identity = OwnerChatMessages::parseReservationIdentity(path);
    // The parts are joined with a bar because a slash would hide a path cut at the wrong place. No
    // identity becomes an empty string, which equals the "" of the table.
    QCOMPARE(identity ? identity->business.cityCollection() + "|" + identity->business.businessId() + "|" +
                            identity->reservationId
                      : QString(),
             read);
    QCOMPARE(booking::ReservationChatPath::parse(path).has_value(), exact);
}

void TestOwnerChat::argumentMaps_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QVariantMap>("expected");
    const QString p = kReservationPath;
    const QDateTime seen = QDateTime::fromMSecsSinceEpoch(1700000000123);
    // Puts the built request and the expected one into the four columns, in the order in which
    // they were added above.
    const auto row = [&](const char *tag, const ChatCallRequest &r, const QString &name, const QVariantMap &expected) {
        QTest::newRow(tag) << r.name << r.arguments << name << expected;
    };
    row("text, trimmed", OwnerReservationChatSender::sendRequest(p, "  Zdravo "), "reservation_add_chat_message",
        {{"reservationPath", p}, {"text", "Zdravo"}, {"sender", "owner"}});
    // An image request must leave the text key out entirely; an empty text would already fail the
    // comparison. The caption follows in a separate update call.
    row("image without a text key",
        OwnerReservationChatSender::sendImageRequest(p, "m_1_1", "http://x/media/k", "k", 1200),
        "reservation_add_chat_message",
        {{"reservationPath", p},
         {"messageId", "m_1_1"},
         {"sender", "owner"},
         {"image", QVariantMap{{"imageUrl", "http://x/media/k"}, {"imageKey", "k"}, {"sizeBytes", qint64(1200)}}}});
    row("caption", OwnerReservationChatSender::updateRequest(p, "m_1_1", "Ova"), "reservation_update_chat_message",
        {{"reservationPath", p}, {"messageId", "m_1_1"}, {"text", "Ova"}});
    row("delete", OwnerReservationChatSender::deleteRequest(p, "o1"), "reservation_delete_chat_message",
        {{"reservationPath", p}, {"messageId", "o1"}});
    row("read mark", OwnerReservationChatSender::markReadRequest(p), "reservation_mark_chat_read",
        {{"reservationPath", p}});
    // The time travels as whole milliseconds, so the final 123 must survive the conversion.
    row("archive with the time seen", OwnerChatArchiveService::archiveRequest(p, true, seen),
        "reservation_set_chat_archived",
        {{"reservationPath", p}, {"archived", true}, {"expectedChatUpdatedAtMs", qint64(1700000000123)}});
    // Without a time the key is absent rather than null.
    row("archive without a time", OwnerChatArchiveService::archiveRequest(p, true, std::nullopt),
        "reservation_set_chat_archived", {{"reservationPath", p}, {"archived", true}});
    // A time is passed in here and still must not appear in the arguments, because only archiving
    // depends on what the owner has seen.
    row("restore never sends the time", OwnerChatArchiveService::archiveRequest(p, false, seen),
        "reservation_set_chat_archived", {{"reservationPath", p}, {"archived", false}});
}

void TestOwnerChat::argumentMaps() {
    QFETCH(QString, name);
    QFETCH(QVariantMap, args);
    QFETCH(QString, expectedName);
    QFETCH(QVariantMap, expected);
    QCOMPARE(name, expectedName);
    QCOMPARE(args, expected);
    QCOMPARE(args.keys(), expected.keys());
}

void TestOwnerChat::readingAndGrouping() {
    const QDate day1(2025, 3, 10);
    const QDate day2(2025, 3, 11);
    // Entries a to d carry their time in four forms: a timestamp, a number of milliseconds, ISO
    // text and milliseconds as text. The time of f cannot be read, g has neither text nor picture,
    // and h is not a map.
    const QVariantMap data{
        {"chat_messages",
         QVariantMap{
             {"a",
              QVariantMap{{"text", " Prva "}, {"sender", "client"}, {"createdAt", ts(QDateTime(day1, QTime(9, 0)))}}},
             {"b", QVariantMap{{"text", "Druga"},
                               {"sender", "client"},
                               {"createdAt", QDateTime(day1, QTime(9, 1)).toMSecsSinceEpoch()}}},
             {"c", QVariantMap{{"imageUrl", " http://x/media/c.jpg "},
                               {"sender", "client"},
                               {"createdAt", "2025-03-10T09:02:00"}}},
             {"d", QVariantMap{{"text", "Odgovor"},
                               {"sender", "owner"},
                               {"createdAt", QString::number(QDateTime(day1, QTime(9, 5)).toMSecsSinceEpoch())}}},
             {"e",
              QVariantMap{{"text", "Sutra"}, {"sender", "owner"}, {"createdAt", ts(QDateTime(day2, QTime(8, 0)))}}},
             {"f", QVariantMap{{"text", "Bez vremena"}, {"sender", "client"}, {"createdAt", "nije vrijeme"}}},
             {"g", QVariantMap{{"text", "  "}, {"sender", "client"}}},
             {"h", "nije poruka"}}}};
    const QList<ChatMsg> messages = OwnerChatMessages::read(data);
    QStringList order;
    for (const ChatMsg &m : messages) order << m.id;
    // Sorted by time and not by key: f falls back to 1970 and so comes first, while g and h are
    // dropped.
    QCOMPARE(order, (QStringList{"f", "a", "b", "c", "d", "e"}));
    // The fallback is local midnight, not the UTC epoch; the two differ wherever the local offset
    // was not zero.
    QCOMPARE(messages[0].createdAt, QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
    QCOMPARE(messages[1].text, QStringLiteral("Prva"));
    QCOMPARE(messages[3].imageUrl, QStringLiteral("http://x/media/c.jpg"));

    // Flattens the items into strings: a date for a pill, a number for a gap, and an id with <
    // when it opens a group and > when it closes one.
    QStringList shape;
    for (const ChatItem &item : OwnerChatMessages::buildChatItems(messages)) {
        switch (item.kind) {
        case ChatItem::Kind::DatePill: shape << item.day.toString("dd.MM.yyyy"); break;
        case ChatItem::Kind::Gap: shape << QString::number(item.gap); break;
        case ChatItem::Kind::Message:
            shape << item.message.id + (item.isFirstInGroup ? "<" : "") + (item.isLastInGroup ? ">" : "");
            break;
        }
    }
    // Messages a, b and c share sender and day, so they form one group with gaps of 4 inside it.
    // The change of sender starts a new group at d. The new day starts another at e, although d
    // has the same sender. Gaps of 10 surround pills and groups, and one closes the list.
    QCOMPARE(shape, (QStringList{"01.01.1970", "10", "f<>", "10", "10.03.2025", "10", "a<", "4", "b", "4", "c>", "10",
                                 "d<>", "10", "11.03.2025", "10", "e<>", "10"}));
    // A chat_messages value of the wrong type reads as an empty chat and does not throw.
    QVERIFY(OwnerChatMessages::read({{"chat_messages", "x"}}).isEmpty());
    // An empty chat gets neither a pill nor the closing gap.
    QVERIFY(OwnerChatMessages::buildChatItems({}).isEmpty());
}

void TestOwnerChat::readMark() {
    OwnerChatReadMark mark;
    // Zero unread answers false without using up the mark, so the next call for the same chat,
    // with 3 unread, still gets it.
    QVERIFY(!mark.take("p/1", 0));
    QVERIFY(mark.take("p/1", 3));
    QVERIFY(!mark.take("p/1", 4));  // the data changed: no second mark
    QVERIFY(mark.take("p/2", 1));   // the view now shows another chat with unread messages
    QVERIFY(!mark.take("p/3", 0));
}

void TestOwnerChat::archiveFollowsTheTimeSeen() {
    ChatBackend b;
    // Reads the stored time back in milliseconds, the same precision that the archive request
    // sends.
    const QDateTime seen = QDateTime::fromMSecsSinceEpoch(
        docs::asTimestamp(b.fields(kReservationPath)->value("chat_updatedAt"))->toMillis());
    const OwnerChatArchiveService archive;
    // A time one millisecond older than chat_updatedAt stands for a message that arrived after the
    // owner last looked. The refusal must also leave no chat_state behind, as the next check
    // shows.
    QCOMPARE(failureOf(archive.setArchived(kReservationPath, true, seen.addMSecs(-1))),
             QStringLiteral("Exception: Stigla je nova poruka; chat nije arhiviran."));
    QVERIFY(!b.fields(kReservationPath)->contains("chat_state"));
    // An equal time is accepted: only a chat that changed after the time seen is refused.
    QCOMPARE(failureOf(archive.setArchived(kReservationPath, true, seen)), QString());
    QCOMPARE(b.fields(kReservationPath)->value("chat_state").toMap().value("ownerArchived"), QVariant(true));
    // The same outdated time does not stop a restore, because archiveRequest leaves it out when
    // archived is false. The flag is then stored as false and not removed.
    QCOMPARE(failureOf(archive.setArchived(kReservationPath, false, seen.addMSecs(-1))), QString());
    QCOMPARE(b.fields(kReservationPath)->value("chat_state").toMap().value("ownerArchived"), QVariant(false));
}

void TestOwnerChat::sendText() {
    ChatBackend b;
    // The pipeline gets no reference to b, yet its calls end up in b's counters, so the backend
    // has to be running and signed in before anything is sent.
    OwnerChatSendPipeline pipeline{core::R2MediaService()};
    // Blank text without an image counts as success and must not reach the server, or an empty
    // message would appear in the chat.
    const ChatSendOutcome blank = await(pipeline.send(kReservationPath, "   ", std::nullopt));
    QVERIFY(blank.ok());
    QCOMPARE(b.calls("reservation_add_chat_message"), 0);
    const ChatSendOutcome sent = await(pipeline.send(kReservationPath, " Stižem u 10. ", std::nullopt));
    QVERIFY2(sent.ok(), qPrintable(sent.error));
    QCOMPARE(ids(b.messages(), [](const QVariantMap &m) { return m.value("text") == QVariant("Stižem u 10."); }).size(),
             1);
}

void TestOwnerChat::sendImage_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("calls");
    // A caption of spaces is treated as none, so the add call is the only one.
    QTest::newRow("without a caption") << "  " << 1;
    // The picture is recorded by the add call and the caption by an update call, which makes two.
    QTest::newRow("with a caption") << " Ova frizura " << 2;
}

void TestOwnerChat::sendImage() {
    QFETCH(QString, caption);
    QFETCH(int, calls);
    ChatBackend b;
    OwnerChatSendPipeline pipeline{core::R2MediaService()};
    const ChatSendOutcome out = await(pipeline.send(kReservationPath, caption, image()));
    QVERIFY2(out.ok(), qPrintable(out.error));
    QVERIFY(out.imageRecorded);
    // The sum of both functions is compared, so a needless caption update for blank text would
    // show as 2 instead of 1.
    QCOMPARE(b.calls("reservation_add_chat_message") + b.calls("reservation_update_chat_message"), calls);
    const QStringList images = ids(b.messages(), [](const QVariantMap &m) { return m.contains("imageUrl"); });
    QCOMPARE(images.size(), 1);
    QVERIFY(booking::ChatMessageId::isValid(images.first()));
    const QVariantMap entry = b.messages().value(images.first()).toMap();
    // Also holds without a caption: a missing text reads as an empty string, and so does the
    // trimmed blank one.
    QCOMPARE(entry.value("text").toString(), caption.trimmed());
    // The file is named after the message: business path, "chat", reservation id, then the message
    // id. The id must therefore exist before the upload starts and be the same in the add call.
    QCOMPARE(b.mediaFiles(), QStringList{testsupport::kAlpha + "/chat/r1/" + images.first() + ".jpg"});
    QVERIFY(entry.value("imageUrl").toString().startsWith(platform::BackendSettings::mediaUrl() + "/"));
}

// When the upload succeeds but the message cannot be recorded, nothing would point to the picture
// any more, so the pipeline has to take the file back.
void TestOwnerChat::failedRecordDeletesTheUpload() {
    ChatBackend b;
    b.failFunction("reservation_add_chat_message", "Server nije dostupan.");
    OwnerChatSendPipeline pipeline{core::R2MediaService()};
    const ChatSendOutcome out = await(pipeline.send(kReservationPath, "Ova", image()));
    QCOMPARE(out.error, QStringLiteral("Exception: Server nije dostupan."));
    QVERIFY(!out.imageRecorded);
    QCOMPARE(b.calls("reservation_add_chat_message"), 1);
    // No caption is tried, since there is no message that it could belong to.
    QCOMPARE(b.calls("reservation_update_chat_message"), 0);
    QCOMPARE(b.mediaFiles(), QStringList());  // uploaded, then deleted again
}

void TestOwnerChat::failedPresignSendsNothing() {
    ChatBackend b;
    OwnerChatSendPipeline pipeline{core::R2MediaService()};
    // A business the owner has no access to: the worker refuses the upload address.
    const ChatSendOutcome out = await(pipeline.send("business_banja_luka/beta/reservations_slots/r1", "Ova", image()));
    QVERIFY(!out.ok());
    QVERIFY(!out.imageRecorded);
    // The upload address is requested before the message is recorded, so a refusal here cannot
    // leave a message without its picture.
    QCOMPARE(b.calls("reservation_add_chat_message"), 0);
    QCOMPARE(b.mediaFiles(), QStringList());
    // This path has only two pieces and so names no reservation. The failure is reported in the
    // outcome like the others and is not thrown to the caller.
    const ChatSendOutcome badPath = await(pipeline.send("business_banja_luka/alpha", "", image()));
    QCOMPARE(badPath.error, QStringLiteral("Exception: invalid reservation path"));
}

// Once the picture is recorded, a failed caption undoes nothing. The outcome then has both
// imageRecorded and an error, and the caller needs both: sending the image again would add a
// second message.
void TestOwnerChat::failedCaptionKeepsTheImageMessage() {
    ChatBackend b;
    b.failFunction("reservation_update_chat_message", "Server nije dostupan.");
    OwnerChatSendPipeline pipeline{core::R2MediaService()};
    const ChatSendOutcome out = await(pipeline.send(kReservationPath, "Ova", image()));
    QVERIFY(out.imageRecorded);  // the composer drops the image and keeps the text
    QCOMPARE(out.error, QStringLiteral("Exception: Server nije dostupan."));
    const QStringList images = ids(b.messages(), [](const QVariantMap &m) { return m.contains("imageUrl"); });
    QCOMPARE(images.size(), 1);
    QCOMPARE(b.mediaFiles().size(), 1);  // the recorded message still shows its picture
}

void TestOwnerChat::consultationStatus_data() {
    QTest::addColumn<QVariantMap>("client");  // the reservation's client fields
    QTest::addColumn<QString>("cardStatus");  // "" for no card
    QTest::addColumn<QString>("status");
    QTest::addColumn<QVariantMap>("exemption");  // under "clients.<id>"; empty: none written
    const QVariantMap exemptCard{{"c", true}, {"hc", true}};
    // The id is trimmed before use, so " u7 " finds the card of u7, and hc is true because that
    // card is active.
    QTest::newRow("done, active card") << QVariantMap{{"clientUid", " u7 "}} << "active" << OwnerChatConsultation::kDone
                                       << exemptCard;
    // A null clientUid is passed over in favour of userId. The exemption is still written for a
    // card that is not active, but with hc false.
    QTest::newRow("done, card not active") << QVariantMap{{"clientUid", docs::nullValue()}, {"userId", "u7"}} << "draft"
                                           << OwnerChatConsultation::kDone << QVariantMap{{"c", true}, {"hc", false}};
    QTest::newRow("done, no client id") << QVariantMap{} << "" << OwnerChatConsultation::kDone << QVariantMap{};
    // The address is refused and the valid clientId next to it is not tried: the first field with
    // a value decides, even when that value is unusable.
    QTest::newRow("done, an e-mail address") << QVariantMap{{"clientUid", "amra@mail.ba"}, {"clientId", "u7"}}
                                             << "active" << OwnerChatConsultation::kDone << QVariantMap{};
    // An id with a slash would add a level to the document path, so it cannot name a client.
    QTest::newRow("done, an id of two segments")
        << QVariantMap{{"clientId", "u7/x"}} << "active" << OwnerChatConsultation::kDone << QVariantMap{};
    // The client and the active card are the same as in the first row; only the status differs, so
    // cancelling alone is what keeps the exemption from being written.
    QTest::newRow("cancelled") << QVariantMap{{"clientUid", "u7"}} << "active" << OwnerChatConsultation::kCancelled
                               << QVariantMap{};
}

void TestOwnerChat::consultationStatus() {
    QFETCH(QVariantMap, client);
    QFETCH(QString, cardStatus);
    QFETCH(QString, status);
    QFETCH(QVariantMap, exemption);
    QVariantMap extra = client;
    extra.insert("consultation", true);
    ChatBackend b(extra);
    // The card sits under u7 in every row that has one, so rows without an exemption show that the
    // id was refused and not that the card was missing.
    if (!cardStatus.isEmpty())
        b.cloud().seed(testsupport::kAlpha + "/health_cards/u7", {{"status", cardStatus}, {"title", "Karton"}});
    OwnerChatConsultation actions(b.ctx().context().firestore(), core::R2MediaService(), kReservationPath,
                                  platform::BackendSettings::mediaUrl());
    // A snapshot from before the change: it supplies the client fields and later serves to compare
    // the messages.
    const QVariantMap data = *b.fields(kReservationPath);
    QCOMPARE(failureOf(actions.setConsultationStatus(status, data)), QString());

    const QVariantMap r = *b.fields(kReservationPath);
    QCOMPARE(r.value("status").toString(), status);
    QCOMPARE(r.value("consultationStatus").toString(), status);
    QVERIFY(docs::isTimestamp(r.value("updatedAt")));
    QCOMPARE(r.value("chat_messages"), data.value("chat_messages"));  // merged, nothing else touched
    const auto whitelist = b.fields(testsupport::kAlpha + "/meta/whitelisted_clients");
    // Without an exemption the whole document must be absent, not merely empty. Rows with an
    // unusable client id still pass the status checks above, so the exemption is extra and not a
    // condition.
    if (exemption.isEmpty()) {
        QVERIFY(!whitelist);
    } else {
        QVERIFY(whitelist);
        QCOMPARE(whitelist->keys(), QStringList{"clients.u7"});  // one field named with the dot
        QCOMPARE(whitelist->value("clients.u7").toMap(), exemption);
    }
}

// The desk still holds the fields of a reservation that no longer exists. The status write must
// fail on the missing document, because a write that creates what it does not find would bring
// back a reservation with little more than a status.
void TestOwnerChat::consultationStatusKeepsADeletedReservationDeleted() {
    ChatBackend b(QVariantMap{{"consultation", true}, {"clientUid", "u7"}});
    OwnerChatConsultation actions(b.ctx().context().firestore(), core::R2MediaService(), kReservationPath,
                                  platform::BackendSettings::mediaUrl());
    const QVariantMap data = *b.fields(kReservationPath);
    b.cloud().commit({docs::WriteBuilder::remove(kReservationPath)});  // deleted on another desk

    QVERIFY(!failureOf(actions.setConsultationStatus(OwnerChatConsultation::kCancelled, data)).isEmpty());
    QVERIFY2(!b.fields(kReservationPath), "no stub of the deleted reservation");
}

void TestOwnerChat::healthCardCountsOnlyWhenActive() {
    ChatBackend b({{"consultation", true}, {"clientUid", "u7"}});
    OwnerChatConsultation actions(b.ctx().context().firestore(), core::R2MediaService(), kReservationPath,
                                  platform::BackendSettings::mediaUrl());
    const QVariantMap data = *b.fields(kReservationPath);
    // A missing card is an ordinary answer without a value, not an error.
    QVERIFY(!await(actions.loadClientHealthCard(data)));
    b.cloud().seed(testsupport::kAlpha + "/health_cards/u7", {{"status", "inactive"}});
    // The card exists now, so this result comes from its status alone.
    QVERIFY(!await(actions.loadClientHealthCard(data)));
    b.cloud().seed(testsupport::kAlpha + "/health_cards/u7", {{"status", "active"}, {"answers", QVariantList{}}});
    const auto card = await(actions.loadClientHealthCard(data));
    QVERIFY(card);
    QCOMPARE(card->value("status").toString(), QStringLiteral("active"));
}

void TestOwnerChat::finishServiceOnDemand() {
    // The two keys differ only in the reservation, r1 against r2, while the file name is the same.
    // Matching by file name alone would delete the wrong picture too.
    const QString own = testsupport::kAlpha + "/chat/r1/m_1_1.jpg";
    const QString other = testsupport::kAlpha + "/chat/r2/m_1_1.jpg";
    ChatBackend b({{"consultation", true}, {"serviceOnDemand", true}});
    const QString media = platform::BackendSettings::mediaUrl() + "/";
    b.putMediaFile(own);
    b.putMediaFile(other);
    const QVariant now = ts(QDateTime::currentDateTime());
    // Messages i1 and i2 show the same file, so the clean-up has to cope with a picture that is
    // listed twice. Message i3 belongs to this chat but links to the file of r2.
    const QList<QPair<docs::FieldPath, QVariant>> images{
        {docs::FieldPath{"chat_messages", "i1"},
         QVariantMap{{"imageUrl", media + own}, {"sender", "client"}, {"createdAt", now}}},
        {docs::FieldPath{"chat_messages", "i2"},
         QVariantMap{{"imageUrl", media + own}, {"sender", "owner"}, {"createdAt", now}}},
        {docs::FieldPath{"chat_messages", "i3"},
         QVariantMap{{"imageUrl", media + other}, {"sender", "client"}, {"createdAt", now}}}};
    // The paths add the three entries next to the seeded messages, which have no picture and must
    // not disturb the clean-up.
    b.cloud().commit({docs::WriteBuilder::update(kReservationPath, images)});

    OwnerChatConsultation actions(b.ctx().context().firestore(), core::R2MediaService(), kReservationPath,
                                  platform::BackendSettings::mediaUrl());
    QCOMPARE(await(actions.finishServiceOnDemand()), true);
    QVERIFY(!b.fields(kReservationPath));
    QCOMPARE(b.mediaFiles(), QStringList{other});             // another reservation's picture stays
    QCOMPARE(await(actions.finishServiceOnDemand()), false);  // already gone: nothing to do

    ChatBackend plain({{"consultation", true}});
    OwnerChatConsultation notOnDemand(plain.ctx().context().firestore(), core::R2MediaService(), kReservationPath,
                                      platform::BackendSettings::mediaUrl());
    // A reservation of the wrong kind is an error, unlike one that is already gone, which only
    // gives false. The check must come before any deletion, as the reservation still being there
    // confirms.
    QCOMPARE(failureOf(finishOnly(&notOnDemand)), QStringLiteral("Bad state: Rezervacija nije usluga na upit."));
    QVERIFY(plain.fields(kReservationPath));
}

// Tests the choice of pictures on its own, without a backend. Whatever the function returns may be
// deleted, so an address that is not clearly this reservation's has to be left out.
void TestOwnerChat::deletableImagesAreTheReservationsOwn() {
    const ChatReservationIdentity id{base::BusinessPath::parse("business_sa/b1"), "r1"};
    const QString base = "http://127.0.0.1:9/media";
    const auto entry = [](const QString &url) { return QVariantMap{{"imageUrl", url}}; };
    // Entry g is the climb of f with its dots percent-encoded, so looking for two literal dots is
    // not enough. Entry h is passed over without ending the search.
    const QVariantMap data{
        {"chat_messages",
         QVariantMap{{"a", entry(base + "/business_sa/b1/chat/r1/m_1_1.jpg")},
                     {"b", entry(" " + base + "/business_sa/b1/chat/r1/m_1_1.jpg ")},  // the same picture twice
                     {"c", entry(base + "/b1/chat/r1/m_2_2.jpg")},              // stored before whole business keys
                     {"d", entry(base + "/business_sa/b1/chat/r2/m_3_3.jpg")},  // another reservation's
                     {"e", entry("https://elsewhere.example/media/business_sa/b1/chat/r1/x.jpg")},  // a foreign address
                     {"f", entry(base + "/business_sa/b1/chat/r1/../../logo/1.jpg")},               // climbing out
                     {"g", entry(base + "/business_sa/b1/chat/r1/%2e%2e/x.jpg")},
                     {"h", "no map"}}}};
    // Two addresses remain, in the order of the keys: a and b become one after trimming, and c is
    // accepted although its key lacks the city part. The media address is given with its closing
    // slash here.
    QCOMPARE(OwnerChatConsultation::deletableImageUrls(data, base + "/", id),
             (QStringList{base + "/business_sa/b1/chat/r1/m_1_1.jpg", base + "/b1/chat/r1/m_2_2.jpg"}));
}

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included in this same
// file, after the class definition.
ZD_REGISTER_TEST(TestOwnerChat)
#include "tst_owner_chat.moc"
