// The notifications kept on this computer: how stored entries are read back, what each operation
// writes and tells, and a settings store that refuses to write.

#include "features/notifications/notifications_store.h"
#include "platform/desktop/settings_store.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <stdexcept>

using notifications::AppNotificationItem;
using notifications::NotificationsStore;

namespace {

// A file settings store that counts its list writes and can be told to refuse them.
class RecordingSettings : public platform::FileSettingsStore {
public:
    explicit RecordingSettings(const QString &path) : FileSettingsStore(path) {}
    // The call is counted before it may throw, so refused attempts count as writes too. A refusal
    // leaves the file as it was, because the base class is not reached.
    void setStringList(const QString &key, const QStringList &value) override {
        ++writes;
        if (failing) throw std::runtime_error("disk full");
        FileSettingsStore::setStringList(key, value);
    }
    int writes = 0;
    bool failing = false;
};

// The data holds a text and a number, so a round trip covers both kinds of value. The time is
// given in milliseconds, which lets a test choose the order exactly.
AppNotificationItem item(const QString &id, qint64 createdMs, bool read = false) {
    AppNotificationItem i;
    i.id = id;
    i.title = QStringLiteral("Nova rezervacija");
    i.body = QStringLiteral("03.03.2025 09:05 \u2022 Ana");
    i.deeplink = QStringLiteral("zentavodesk://x?id=") + id;
    i.createdAt = QDateTime::fromMSecsSinceEpoch(createdMs);
    i.isRead = read;
    i.data = {{QStringLiteral("type"), QStringLiteral("reservation_created")}, {QStringLiteral("n"), 1}};
    return i;
}

QStringList idsOf(const QList<AppNotificationItem> &items) {
    QStringList ids;
    for (const auto &i : items) ids << i.id;
    return ids;
}

}  // namespace

class TstNotificationsStore : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row with a new directory, so no stored list carries
    // over.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<RecordingSettings>(m_dir->filePath(QStringLiteral("settings.ini")));
    }

    // For the rows that are not readable, the columns after "readable" are only fillers: the test
    // returns before comparing them.
    void storedEntryIsReadLeniently_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("createdMs");
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<QString>("deeplink");
        QTest::addColumn<int>("dataSize");
        QTest::newRow("whole")
            << R"({"id":"a","title":"t","body":"b","deeplink":"l","createdAt":1500,"isRead":true,"data":{"k":1}})"
            << true << "a" << qint64(1500) << true << "l" << 1;
        // A date of the wrong type costs the whole entry and is not replaced by a default.
        QTest::newRow("text date dropped")
            << R"({"id":"a","createdAt":"1500"})" << false << "" << qint64(0) << false << "" << 0;
        QTest::newRow("data list dropped")
            << R"({"id":"a","createdAt":1,"data":[1]})" << false << "" << qint64(0) << false << "" << 0;
        // This one is a number, but too large for a date, and the entry is dropped as well.
        QTest::newRow("date beyond range dropped")
            << R"({"id":"a","createdAt":1e17})" << false << "" << qint64(0) << false << "" << 0;
        QTest::newRow("not an object dropped") << R"(["a"])" << false << "" << qint64(0) << false << "" << 0;
        QTest::newRow("no json dropped") << "{id" << false << "" << qint64(0) << false << "" << 0;
        // Only the JSON value true counts as read; the text "true" and the number 1 in the next
        // row leave the item unread.
        QTest::newRow("text true is unread")
            << R"({"id":"a","createdAt":5,"isRead":"true"})" << true << "a" << qint64(5) << false << "" << 0;
        QTest::newRow("one is unread") << R"({"id":"a","createdAt":5,"isRead":1})" << true << "a" << qint64(5) << false
                                       << "" << 0;
        // 1500.9 becomes 1500, the number 7 becomes the id "7", and a null link becomes an empty
        // one.
        QTest::newRow("fraction truncated, number id")
            << R"({"id":7,"createdAt":1500.9,"deeplink":null})" << true << "7" << qint64(1500) << false << "" << 0;
        // A missing date gives 0, and null data gives an empty map, unlike the list above that
        // drops the entry.
        QTest::newRow("no date is the epoch")
            << R"({"id":"a","data":null})" << true << "a" << qint64(0) << false << "" << 0;
    }
    void storedEntryIsReadLeniently() {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        // Written before the store exists, as if left by an earlier run.
        m_settings->setStringList(NotificationsStore::storageKey, {json});
        NotificationsStore store(*m_settings);
        QSignalSpy told(&store, &NotificationsStore::changed);
        store.load();
        // Loading tells once, even when the only entry was dropped.
        QCOMPARE(told.count(), 1);
        QCOMPARE(store.items().size(), readable ? 1 : 0);
        if (!readable) return;
        const AppNotificationItem i = store.items().first();
        QTEST(i.id, "id");
        QTEST(i.createdAt.toMSecsSinceEpoch(), "createdMs");
        QCOMPARE(i.createdAt.timeSpec(), Qt::LocalTime);
        QTEST(i.isRead, "isRead");
        QTEST(i.deeplink, "deeplink");
        // size() has a wider type than the int column, and QTEST needs both to be the same.
        QTEST(int(i.data.size()), "dataSize");
    }

    // The stored text keeps the members in their order and reads back as the same item.
    void storedTextRoundTrips() {
        // The quote in the id has to be escaped in the JSON and come back unchanged.
        const AppNotificationItem original = item(QStringLiteral("x\"y"), 1741000000123);
        const QString json = original.toJson();
        QVERIFY2(
            QRegularExpression(
                QStringLiteral(
                    R"(^\{"id":.*,"title":.*,"body":.*,"deeplink":.*,"createdAt":1741000000123,"isRead":false,"data":\{.*\}\}$)"))
                .match(json)
                .hasMatch(),
            qPrintable(json));
        const auto back = AppNotificationItem::fromJson(json);
        QVERIFY(back);
        // Comparing the maps checks all the fields they carry in one go.
        QCOMPARE(back->toMap(), original.toMap());
        // Called without arguments, copyWith() gives a copy that is marked read; the id stays.
        QVERIFY(original.copyWith().isRead);
        QCOMPARE(original.copyWith().id, original.id);
    }

    // A long stored list loads whole, sorted latest first, and is not written back; the next add
    // cuts it to 30 and a new store reads that list back.
    void loadSortsAndOnlyAddCuts() {
        QStringList stored;
        // 7 divides 35, so the times take only five values, 1000, 1007, 1014, 1021 and 1028, each
        // shared by seven items. The list starts out unsorted and full of ties.
        for (int n = 0; n < 35; ++n) stored << item(QStringLiteral("i%1").arg(n), 1000 + ((n * 7) % 35)).toJson();
        m_settings->setStringList(NotificationsStore::storageKey, stored);
        // Storing the test's own list was counted as a write.
        m_settings->writes = 0;
        NotificationsStore store(*m_settings);
        store.load();
        // A second load must not hold the items twice.
        store.load();
        QCOMPARE(store.items().size(), 35);
        QCOMPARE(m_settings->writes, 0);
        const QList<AppNotificationItem> loaded = store.items();
        // Equal times are allowed because of the ties.
        for (int n = 1; n < loaded.size(); ++n) QVERIFY(loaded[n - 1].createdAt >= loaded[n].createdAt);

        // Older than everything held, yet in front: only a load sorts.
        store.add(item(QStringLiteral("new"), 1));
        QCOMPARE(store.items().size(), 30);
        QCOMPARE(store.items().first().id, QStringLiteral("new"));
        // The new item and the first 29 of the loaded ones make 30; the last six, the oldest, fall
        // off.
        QCOMPARE(idsOf(store.items()).mid(1), idsOf(loaded).mid(0, 29));
        QCOMPARE(loaded.size(), 35);  // a copy taken before stays as it was

        NotificationsStore again(*m_settings);
        again.load();
        QCOMPARE(again.items().size(), 30);
        // The stored list has the new item in front, but loading sorts it to the end, since its
        // time of 1 is before all the others. Items with equal times must keep their stored order
        // for this to match.
        QCOMPARE(idsOf(again.items()), idsOf(loaded).mid(0, 29) << QStringLiteral("new"));
    }

    // Only a real change writes and tells.
    void writesAndTellsOnlyOnChange() {
        NotificationsStore store(*m_settings);
        store.load();
        QSignalSpy told(&store, &NotificationsStore::changed);
        store.add(item(QStringLiteral("a"), 10));
        store.add(item(QStringLiteral("b"), 20));
        QCOMPARE(told.count(), 2);
        QCOMPARE(store.unreadCount(), 2);
        store.markRead(QStringLiteral("a"));
        QCOMPARE(store.unreadCount(), 1);
        // Marking an item read does not move it: the latest added stays in front.
        QCOMPARE(idsOf(store.items()), (QStringList{"b", "a"}));
        // Taken as a base after two adds and one marking, so the checks below count only what
        // follows.
        const int writes = m_settings->writes;
        told.clear();

        // The id decides: the held item stays as it is and the new time of 99 is ignored.
        store.add(item(QStringLiteral("a"), 99));  // held, although read
        store.markRead(QStringLiteral("a"));       // already read
        store.markRead(QStringLiteral("zzz"));     // not held
        QCOMPARE(told.count(), 0);
        QCOMPARE(m_settings->writes, writes);
        // The last item is a, still read after the refused second add.
        QVERIFY(store.items().last().isRead);

        // Only b is unread here, yet the whole marking costs one write and one signal.
        store.markAllRead();
        QCOMPARE(store.unreadCount(), 0);
        QCOMPARE(told.count(), 1);
        store.markAllRead();
        QCOMPARE(told.count(), 1);
        QCOMPARE(m_settings->writes, writes + 1);

        store.clearAll();
        store.clearAll();  // empty, still written and told
        // One from markAllRead() and one from each clearAll().
        QCOMPARE(told.count(), 3);
        QCOMPARE(m_settings->writes, writes + 3);
        // The key stays in the settings with an empty list; a removed key would give no value at
        // all.
        QCOMPARE(m_settings->getStringList(NotificationsStore::storageKey), std::optional<QStringList>(QStringList()));
    }

    // A refused write fails the call; the change stays in memory and nobody is told.
    void failedWriteFailsTheCall() {
        NotificationsStore store(*m_settings);
        // load() was not called here: the first add() does it itself.
        store.add(item(QStringLiteral("a"), 10));  // loads first
        QVERIFY(store.isLoaded());
        QSignalSpy told(&store, &NotificationsStore::changed);
        m_settings->failing = true;
        // The item is in memory before the write is tried, so the exception does not take it out
        // again.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.add(item(QStringLiteral("b"), 20)));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.markAllRead());
        QCOMPARE(told.count(), 0);
        QCOMPARE(idsOf(store.items()), (QStringList{"b", "a"}));
        // The refused markAllRead() also took effect in memory, for both items.
        QCOMPARE(store.unreadCount(), 0);
        m_settings->failing = false;
        // A second store over the same settings shows what was really written: only a, from before
        // the refusals.
        NotificationsStore again(*m_settings);
        again.load();
        QCOMPARE(idsOf(again.items()), (QStringList{"a"}));
    }

private:
    // Declared before the settings and so destroyed after them, which keeps the directory there as
    // long as the settings object lives.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingSettings> m_settings;
};

ZD_REGISTER_TEST(TstNotificationsStore)

#include "tst_notifications_store.moc"
