/*
 * Starts a fresh backend for a test, seeds an owner, a salon and a reservation, then signs a desk
 * context in against it. The chat functions are swapped in the registry for wrappers that count
 * each call and can throw before the real handler runs. Tests act through the desk's context and
 * check the outcome by reading documents and media files straight from the cloud. Backend workers
 * and the test thread share the counters and failures, so a mutex guards them.
 */
#include "chat_backend.h"

#include "cloud/functions/function_host.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

namespace chattests {

namespace {

// A time of a past day, or of today but never later than now: messages the tests write later
// get the server's time and must sort after the seeded ones, also just after midnight.
QVariant at(int daysAgo, int h, int m) {
    const QDateTime now = QDateTime::currentDateTime();
    // At 06:30 a request for today 07:45 gives today 00:00, which is still after yesterday's
    // 18:20, so the seeded order holds.
    QDateTime when(now.date().addDays(-daysAgo), QTime(h, m));
    if (when > now) when = QDateTime(now.date(), QTime(0, 0));
    return QVariant::fromValue(docs::Timestamp::fromDateTime(when));
}

QVariantMap msg(const QString &text, const QString &sender, const QVariant &createdAt) {
    return {{"text", text}, {"sender", sender}, {"createdAt", createdAt}};
}

}  // namespace

// Counter and update time agree with the messages: c2 is the newest and from the client, so the
// owner has one unread and chat_updatedAt repeats its time.
QVariantMap ChatBackend::seededChat() {
    return {{"chat", true},
            {"chat_messages", QVariantMap{{"c1", msg("Dobar dan, mogu li doći ranije?", "client", at(1, 18, 5))},
                                          {"o1", msg("Naravno, vidimo se.", "owner", at(1, 18, 20))},
                                          {"c2", msg("Hvala!", "client", at(0, 7, 45))}}},
            {"chat_unread", QVariantMap{{"owner", qint64(1)}, {"client", qint64(0)}}},
            {"chat_updatedAt", at(0, 7, 45)}};
}

ChatBackend::ChatBackend(const QVariantMap &extra) {
    m_cloud = std::make_unique<testsupport::TestCloud>(testsupport::TestCloud::Access::Rules);
    testsupport::addOwner(*m_cloud, testsupport::kOwner,
                          {testsupport::accessEntry(testsupport::kAlpha, "owner", "slots", "Salon Alfa")});
    m_cloud->seed(testsupport::kAlpha, {{"name", "Salon Alfa"}});
    QVariantMap reservation = seededChat();
    reservation.insert("status", "confirmed");
    reservation.insert("clientName", "Amra Hodžić");
    // Copied last, so a key in `extra` replaces a seeded value of the same name as a whole.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) reservation.insert(it.key(), it.value());
    m_cloud->seed(kReservationPath, reservation);
    // Each name must already be registered, because countCalls dereferences the handler it looks
    // up.
    for (const QString name :
         {"reservation_add_chat_message", "reservation_update_chat_message", "reservation_delete_chat_message",
          "reservation_mark_chat_read", "reservation_set_chat_archived"})
        countCalls(name);
    m_ctx = std::make_unique<testsupport::TestContext>(*m_cloud);
    QVERIFY(m_ctx->signIn(testsupport::kOwner));
}

ChatBackend::~ChatBackend() {
    // The members declared after these two, the mutex among them, would be destroyed first. Ending
    // the context and then the cloud here keeps the wrappers from running on a dead mutex.
    m_ctx.reset();
    m_cloud.reset();
}

void ChatBackend::countCalls(const QString &name) {
    cloud::FunctionRegistry &registry = m_cloud->server().part<cloud::FunctionHost>()->registry();
    // A copy, since the name is registered again below and the wrapper still has to reach this
    // handler.
    const cloud::FunctionHandler real = registry.find(name)->handler;
    registry.add(name, [this, name, real](const cloud::FunctionCall &call) -> QVariant {
        QString failure;
        {
            // Held only for the bookkeeping, so the real function runs without the lock.
            QMutexLocker lock(&m_mutex);
            ++m_calls[name];
            failure = m_failures.value(name);
        }
        // The call is already counted here, so a failed function still shows up in calls().
        if (!failure.isEmpty()) throw docs::DocsError("unavailable", failure);
        return real(call);
    });
}

void ChatBackend::failFunction(const QString &name, const QString &message) {
    QMutexLocker lock(&m_mutex);
    if (message.isEmpty()) m_failures.remove(name);
    else m_failures.insert(name, message);
}

std::optional<QVariantMap> ChatBackend::fields(const QString &path) {
    const auto doc = m_cloud->read(path);
    return doc ? std::optional(doc->fields) : std::nullopt;
}

void ChatBackend::clientWrites(const QString &id, const QString &text) {
    // Paths of segments touch single entries: the other messages stay, and the owner's unread goes
    // from 1 to 2 after the seeded chat.
    const QList<QPair<docs::FieldPath, QVariant>> fields{
        {docs::FieldPath{"chat_messages", id},
         QVariantMap{{"text", text}, {"sender", "client"}, {"createdAt", docs::FieldValue::serverTimestamp()}}},
        {docs::FieldPath{"chat_unread", "owner"}, docs::FieldValue::increment(qint64(1))},
        {docs::FieldPath{"chat_updatedAt"}, docs::FieldValue::serverTimestamp()}};
    m_cloud->commit({docs::WriteBuilder::update(kReservationPath, fields)});
}

QStringList ChatBackend::mediaFiles() const {
    QStringList all;
    // The closing slash is part of the length cut off below, so keys start with the business and
    // not with a slash.
    const QString root = m_cloud->dataDir() + "/media/";
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) all << it.next().mid(root.size());
    all.sort();
    return all;
}

void ChatBackend::putMediaFile(const QString &key) {
    const QString path = m_cloud->dataDir() + "/media/" + key;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only the file's presence and name matter to mediaFiles(), not its content.
    file.write("jpeg");
}

}  // namespace chattests
