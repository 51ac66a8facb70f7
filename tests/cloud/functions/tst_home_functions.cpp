// "upsertOwnerReviewReply" and "sendBusinessAnnouncement" on the real backend through the
// desk's functions client: what each writes, the arguments and callers each refuses.

#include "cloud/functions/function_test_kit.h"

#include "platform/docs/model/value.h"
#include "platform/functions/functions_client.h"
#include "support/test_main.h"

#include <QtTest/QTest>

namespace {

// goodReply() names this same business as "business_sarajevo" and "b1". One callable takes the two
// parts apart and the other takes this joined path, so both spellings have to change together.
const QString kHomeBusiness = QStringLiteral("business_sarajevo/b1");
// The suffix must agree with the batch number 2 that goodReply() sends, otherwise the successful
// rows would ask for a document that is not seeded.
const QString kBatch = kHomeBusiness + QStringLiteral("/meta/reviews_batch_2");

// Takes variants so that a row can send a value of the wrong type, such as the text "2" for the
// number 2. An invalid QVariant() leaves its key out of the map, which is how a row says "argument
// absent".
QVariantMap reply(const QVariant &city, const QVariant &business, const QVariant &id, const QVariant &batch,
                  const QVariant &text) {
    QVariantMap a;
    const QList<QPair<const char *, QVariant>> all{{"cityCollection", city},
                                                   {"businessId", business},
                                                   {"reviewId", id},
                                                   {"reviewBatch", batch},
                                                   {"replyText", text}};
    for (const auto &[key, value] : all)
        if (value.isValid()) a.insert(QString::fromLatin1(key), value);
    return a;
}

// The blanks around the text matter: the stored reply is compared with "Hvala!", so these
// arguments also check the trimming.
QVariantMap goodReply(const QString &id) { return reply("business_sarajevo", "b1", id, qint64(2), "  Hvala!  "); }

// No user is passed in: the call runs as whoever was given to signIn() last, so each test signs in
// before coming here.
testkit::Outcome<QVariant> call(const QString &name, const QVariantMap &data) {
    const platform::FunctionsClient client;
    return testkit::run(client.call(name, data));
}

// Joins code and message so that one comparison pins both. An error of another type gives its
// plain text, which then shows in the failure output.
QString codeOf(const testkit::Outcome<QVariant> &out) {
    const auto e = out.errorAs<platform::FunctionsError>();
    return e ? e->code() + QStringLiteral(": ") + e->message() : out.errorText();
}

}  // namespace

// One backend serves the whole class. Qt Test runs init() before each test function and each data
// row, which reseeds the review batch but does not touch announcements, so a test that counts
// those depends on what the other tests sent.
class TestHomeFunctions : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::Backend> m_backend;

private slots:
    void initTestCase() {
        m_backend = std::make_unique<testkit::Backend>();
        m_backend->addUser("vlasnik", {kHomeBusiness});
        m_backend->addUser("radnik", {kHomeBusiness}, "employee");
        m_backend->addUser("menadzer", {kHomeBusiness}, "manager");
        m_backend->addUser("stranac", {"business_sarajevo/b2"});
    }
    // The reply that the row "by reviewId" writes on k1 has to be gone before "by id" runs,
    // because that row checks that k1 carries none.
    void init() {
        // Entries keyed apart from their ids, one named by its "id" only, one without any.
        m_backend->cloud().seed(
            kBatch,
            {{"items", QVariantMap{{"k1", QVariantMap{{"reviewId", "r1"}, {"text", "Super"}, {"hasReply", false}}},
                                   {"k2", QVariantMap{{"id", "r2"}, {"text", "Dobro"}}},
                                   {"k3", QVariantMap{{"text", "Bez oznake"}}},
                                   {"k4", "not an entry"}}}});
    }
    void cleanupTestCase() { m_backend.reset(); }

    void replyIsWrittenOnItsEntryOnly_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("by reviewId") << "r1"
                                     << "k1";
        QTest::newRow("by id") << "r2"
                               << "k2";
    }
    void replyIsWrittenOnItsEntryOnly() {
        QFETCH(QString, id);
        QFETCH(QString, key);
        m_backend->signIn("vlasnik");
        const auto out = call("upsertOwnerReviewReply", goodReply(id));
        QVERIFY2(out.ok(), qPrintable(codeOf(out)));
        // Reads the stored document instead of the function's answer, so the test sees what was
        // really written.
        const QVariantMap items = m_backend->cloud().read(kBatch)->fields.value("items").toMap();
        const QVariantMap entry = items.value(key).toMap();
        QCOMPARE(entry.value("hasReply"), QVariant(true));
        QCOMPARE(entry.value("replyText").toString(), QString("Hvala!"));
        QVERIFY(docs::isTimestamp(entry.value("replyUpdatedAt")));
        QCOMPARE(entry.value("text").isValid(), true);  // the rest of the entry stays
        // k4 is a string, so toMap() turns it into an empty map and it passes this check.
        for (const QString &other : items.keys())
            if (other != key) QVERIFY(!items.value(other).toMap().contains("replyText"));
    }

    void replyRefusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("expected");
        const QString bad = QStringLiteral("invalid-argument: Neispravan zahtjev.");
        const QString denied = QStringLiteral("permission-denied: Nemate pristup ovom salonu.");
        const QString missing = QStringLiteral("not-found: Recenzija ne postoji.");
        QTest::newRow("employee") << "radnik" << goodReply("r1") << denied;
        QTest::newRow("manager") << "menadzer" << goodReply("r1") << denied;
        QTest::newRow("other business") << "stranac" << goodReply("r1") << denied;
        QTest::newRow("unknown id") << "vlasnik" << goodReply("r9") << missing;
        // k3 has neither "reviewId" nor "id". An empty id must not be taken as equal to that
        // absent one, so nothing is found.
        QTest::newRow("empty id") << "vlasnik" << goodReply("") << missing;
        // 7 is a well-formed batch number without a document behind it, hence not-found, while
        // batch 0 below is already an invalid argument.
        QTest::newRow("missing batch") << "vlasnik" << reply("business_sarajevo", "b1", "r1", qint64(7), "Hvala")
                                       << missing;
        // vlasnik has no entry for business_x either, so expecting invalid-argument and not
        // permission-denied pins that the shape of the path is judged before access.
        QTest::newRow("path climbing out") << "vlasnik" << reply("business_x", "../y", "r1", qint64(2), "Hvala") << bad;
        QTest::newRow("path in the city")
            << "vlasnik" << reply("business_x/../y", "b1", "r1", qint64(2), "Hvala") << bad;
        QTest::newRow("batch 0") << "vlasnik" << reply("business_sarajevo", "b1", "r1", qint64(0), "Hvala") << bad;
        QTest::newRow("batch as text") << "vlasnik" << reply("business_sarajevo", "b1", "r1", "2", "Hvala") << bad;
        QTest::newRow("blank reply") << "vlasnik" << reply("business_sarajevo", "b1", "r1", qint64(2), "  ") << bad;
        QTest::newRow("no business") << "vlasnik" << reply("business_sarajevo", QVariant(), "r1", qint64(2), "Hvala")
                                     << bad;
    }
    void replyRefusals() {
        QFETCH(QString, who);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, expected);
        // Taken after init() has reseeded the batch, so a different updateTime at the end can only
        // come from the call itself.
        const auto before = m_backend->cloud().read(kBatch);
        m_backend->signIn(who);
        const auto out = call("upsertOwnerReviewReply", arguments);
        QVERIFY(!out.ok());
        QCOMPARE(codeOf(out), expected);
        QCOMPARE(m_backend->cloud().read(kBatch)->updateTime, before->updateTime);
    }

    // Any role with access sends; the announcement is kept under the business, nobody is reached.
    void announcementIsKeptAndAnswered() {
        m_backend->signIn("radnik");
        const QString emoji = QString::fromUtf8("👩‍👩‍👧");  // one character made of five code points
        QString message;
        // Each emoji is 8 UTF-16 units, so the message is 4000 units or 2500 code points long. It
        // passes a limit of 500 only when whole visible characters are counted.
        for (int i = 0; i < 500; ++i) message += emoji;
        // The three added blanks would make 503 characters, so the text has to be trimmed before
        // it is measured.
        const auto out =
            call("sendBusinessAnnouncement", {{"businessPath", kHomeBusiness}, {"message", "  " + message + " "}});
        QVERIFY2(out.ok(), qPrintable(codeOf(out)));
        QCOMPARE(out.value->toMap(),
                 (QVariantMap{
                     {"ok", true}, {"sentCount", qint64(0)}, {"failedCount", qint64(0)}, {"totalTokens", qint64(0)}}));
        docs::StructuredQuery q;
        q.parent = kHomeBusiness;
        q.collectionId = "announcements";
        const QList<docs::Document> kept = m_backend->cloud().store().query(cloud::Caller::system(), q);
        // Holds while this is the one test that sends an announcement successfully; another would
        // leave its document in the shared backend.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].fields.value("message").toString(), message);
        QCOMPARE(kept[0].fields.value("createdBy").toString(), testkit::Backend::emailOf("radnik"));
        QVERIFY(docs::isTimestamp(kept[0].fields.value("createdAt")));
    }

    void announcementRefusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QVariant>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString bad = QStringLiteral("invalid-argument: Neispravan zahtjev.");
        QString tooLong;
        // One more than the 500 characters accepted above, so the two tests together fix the limit
        // from both sides.
        for (int i = 0; i < 501; ++i) tooLong += QString::fromUtf8("é");
        QTest::newRow("other business") << "stranac" << QVariant(kHomeBusiness) << "Hej"
                                        << "permission-denied: Nemate pristup ovom salonu.";
        QTest::newRow("501 characters") << "vlasnik" << QVariant(kHomeBusiness) << tooLong << bad;
        QTest::newRow("blank") << "vlasnik" << QVariant(kHomeBusiness) << "   " << bad;
        QTest::newRow("path climbing out") << "vlasnik" << QVariant("business_x/../y") << "Hej" << bad;
        // vlasnik may use this business, so the refusal comes from the third path part and not
        // from access.
        QTest::newRow("trailing part") << "vlasnik" << QVariant(kHomeBusiness + "/announcements") << "Hej" << bad;
        QTest::newRow("path not a text") << "vlasnik" << QVariant(qint64(1)) << "Hej" << bad;
    }
    void announcementRefusals() {
        QFETCH(QString, who);
        QFETCH(QVariant, path);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        m_backend->signIn(who);
        const auto out = call("sendBusinessAnnouncement", {{"businessPath", path}, {"message", message}});
        QCOMPARE(codeOf(out), expected);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the .moc has to be included below it.
ZD_REGISTER_TEST(TestHomeFunctions)

#include "tst_home_functions.moc"
