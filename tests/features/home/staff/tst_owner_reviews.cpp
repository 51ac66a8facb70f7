// The clients' reviews as the reviews page loads them from the real backend, and the owner's
// reply sent through the functions client and read back.

#include "features/home/reviews/owner_reviews_repository.h"

#include "core/app_context.h"
#include "core/auth/store_context.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/functions/functions_error.h"
#include "shared/base/app_error.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using home::OwnerReviewItem;
using home::OwnerReviewsRepository;
using testsupport::kAlpha;
using testsupport::kOwner;

namespace {

// Seeds review documents straight into a test cloud, loads them through the repository as a
// signed-in owner and compares the resulting bundle. One cloud and one signed-in context serve the
// whole class, while init() deletes the review documents before each test, so a test starts from
// what it seeds itself. The summary document says how far the load looks for batch documents. A
// reply goes out through submitReply() and is checked by loading again, not by looking at the item
// that was passed in.
const QString kMeta = kAlpha + QStringLiteral("/meta/reviews_meta");

// The text carries no offset, so Qt reads it as local time. Tests that sort by these dates keep
// them a day or more apart on one clock.
QVariant at(const char *iso) {
    return QVariant::fromValue(
        docs::Timestamp::fromDateTime(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate)));
}

core::StoreContext alpha() {
    core::StoreContext s;
    s.businessPath = kAlpha;
    s.role = "owner";
    s.flow = "slots";
    return s;
}

}  // namespace

class TestOwnerReviews : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestCloud> m_cloud;
    // Built on *m_cloud and declared after it, so it is also destroyed before it.
    std::unique_ptr<testsupport::TestContext> m_ctx;

    home::OwnerReviewsBundle load() {
        const OwnerReviewsRepository repo(m_ctx->context().firestore());
        return testsupport::await(repo.loadBusinessReviews(alpha().business()));
    }
    // An empty result means the load returned normally; otherwise it is the message of whatever
    // await() rethrew.
    QString loadFailure() {
        try {
            load();
        } catch (const std::exception &e) {
            return base::AppError::messageOf(e);
        }
        return QString();
    }

private slots:
    // The account must exist before the sign-in. If the sign-in fails here, Qt Test runs none of
    // the tests.
    void initTestCase() {
        m_cloud = std::make_unique<testsupport::TestCloud>(testsupport::TestCloud::Access::Rules);
        testsupport::addOwner(*m_cloud, kOwner, {testsupport::accessEntry(kAlpha, "owner")});
        m_ctx = std::make_unique<testsupport::TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    // Qt Test calls this before each data row too, so the rows of one test do not see each other's
    // documents.
    void init() {
        m_cloud->commit({docs::WriteBuilder::remove(kMeta),
                         docs::WriteBuilder::remove(kAlpha + "/meta/reviews_batch_1"),
                         docs::WriteBuilder::remove(kAlpha + "/meta/reviews_batch_2"),
                         docs::WriteBuilder::remove(kAlpha + "/meta/reviews_batch_3")});
    }
    void cleanupTestCase() {
        m_ctx.reset();
        m_cloud.reset();
    }

    // Batches 1 and 3 of 3 (2 is missing), newest first, with every way a date is stored.
    void loadsTheBatchesThatExist() {
        // Entry "c" is not a map and is skipped, which leaves four items. "b" gives its id under
        // "id" and its date in milliseconds, "d" gives its date as text, and "e" has a flag where
        // the date belongs.
        m_cloud->seedAll({{kMeta, {{"averageRating", 4.25}, {"totalReviews", qint64(7)}, {"latestBatch", 3.9}}},
                          {kAlpha + "/meta/reviews_batch_1",
                           {{"items", QVariantMap{{"a", QVariantMap{{"reviewId", "r1"},
                                                                    {"clientName", "Ana Marić"},
                                                                    {"createdAt", at("2025-03-01T10:00:00")}}},
                                                  {"b", QVariantMap{{"id", "r2"},
                                                                    {"createdAtMs", qint64(1741600000000)},
                                                                    {"replyUpdatedAt", "nije datum"}}},
                                                  {"c", "not an entry"}}}}},
                          {kAlpha + "/meta/reviews_batch_3",
                           {{"items", QVariantMap{{"d", QVariantMap{{"reviewId", "r3"},
                                                                    {"createdAt", "2025-03-20T08:30:00"},
                                                                    {"hasReply", true},
                                                                    {"replyText", "  "},
                                                                    {"replyUpdatedAtMs", qint64(1742460000000)},
                                                                    {"serviceRating", 4.8}}},
                                                  {"e", QVariantMap{{"reviewId", "r4"}, {"createdAt", true}}}}}}}});
        const home::OwnerReviewsBundle bundle = load();
        QCOMPARE(bundle.meta.totalReviews, qint64(7));
        // The stored 3.9 is cut to 3, not rounded to 4, so batch 3 is the last one looked for.
        QCOMPARE(bundle.meta.latestBatch, qint64(3));
        QStringList ids;
        for (const OwnerReviewItem &item : bundle.items) ids << item.reviewId + "@" + QString::number(item.reviewBatch);
        // Sorted by date across batches: 20 March, 10 March, 1 March, then the epoch. The indexes
        // used below rely on this order.
        QCOMPARE(ids, (QStringList{"r3@3", "r2@1", "r1@1", "r4@3"}));
        const OwnerReviewItem &r3 = bundle.items[0];
        // The flag decides, although the stored reply text is blank.
        QVERIFY(r3.hasReply);
        // 4.8 is cut to 4 as well.
        QCOMPARE(r3.serviceRating, qint64(4));
        QVERIFY(r3.replyUpdatedAt);
        QCOMPARE(bundle.items[1].clientName, QString("Gost"));
        QVERIFY(!bundle.items[1].replyUpdatedAt);                                // a text that is no date gives none
        QCOMPARE(bundle.items[3].createdAt, QDateTime::fromMSecsSinceEpoch(0));  // a flag is no date: the epoch
    }

    void missingSummaryIsEmpty() {
        // The batch is there, but without a summary the latest batch is unknown and its entry
        // stays out of the result.
        m_cloud->seed(kAlpha + "/meta/reviews_batch_1",
                      {{"items", QVariantMap{{"a", QVariantMap{{"reviewId", "r1"}}}}}});
        const home::OwnerReviewsBundle bundle = load();
        QCOMPARE(bundle.meta.averageRating, 0.0);
        QVERIFY(bundle.items.isEmpty());
    }

    void aValueOfTheWrongKindFailsTheLoad_data() {
        QTest::addColumn<QVariantMap>("meta");
        QTest::addColumn<QVariant>("items");
        // The invalid QVariant stands for no batch document. A batch that does not exist is no
        // failure by itself, so the text in averageRating has to cause it.
        QTest::newRow("text average") << QVariantMap{{"averageRating", "4.5"}, {"latestBatch", qint64(1)}}
                                      << QVariant();
        // The summary is valid here, so the failure comes from inside the batch. A whole entry of
        // the wrong kind is skipped, but a wrong rating within an entry fails the load.
        QTest::newRow("text in an entry's rating")
            << QVariantMap{{"latestBatch", qint64(1)}}
            << QVariant(QVariantMap{{"a", QVariantMap{{"reviewId", "r1"}, {"ambienceRating", "5"}}}});
        QTest::newRow("items a list") << QVariantMap{{"latestBatch", qint64(1)}} << QVariant(QVariantList{"a"});
    }
    void aValueOfTheWrongKindFailsTheLoad() {
        QFETCH(QVariantMap, meta);
        QFETCH(QVariant, items);
        m_cloud->seed(kMeta, meta);
        if (items.isValid()) m_cloud->seed(kAlpha + "/meta/reviews_batch_1", {{"items", items}});
        QVERIFY(!loadFailure().isEmpty());
    }

    void shownForms_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // The doubled blank makes no empty word, and the third word adds no letter.
        QTest::newRow("two words") << "ana  marić kovač"
                                   << "AM";
        QTest::newRow("one word") << "gost"
                                  << "G";
        QTest::newRow("blanks") << "   "
                                << "?";
    }
    void shownForms() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(OwnerReviewItem::initials(name), initials);
        QCOMPARE(OwnerReviewsRepository::formatRating(0), QString("-"));
        // 4.25 is exact in binary, so this is a true tie and pins rounding up; 0 counts as no
        // rating and gives a dash.
        QCOMPARE(OwnerReviewsRepository::formatRating(4.25), QString("4.3"));
        QCOMPARE(OwnerReviewsRepository::formatRating(4.0), QString("4.0"));
    }

    // The reply goes to the server and comes back on the next load.
    void replyRoundTrip() {
        // Entry "b" has no id and is a day newer, so it lands at index 0 and "r1" at index 1.
        m_cloud->seedAll(
            {{kMeta, {{"latestBatch", qint64(1)}}},
             {kAlpha + "/meta/reviews_batch_1",
              {{"items", QVariantMap{{"a", QVariantMap{{"reviewId", "r1"}, {"createdAt", at("2025-03-01T10:00:00")}}},
                                     {"b", QVariantMap{{"createdAt", at("2025-03-02T10:00:00")}}}}}}}});
        home::OwnerReviewsBundle bundle = load();
        // A copy, because bundle is assigned anew below and a reference into its items would
        // dangle.
        const OwnerReviewItem review = bundle.items[1];
        QCOMPARE(review.reviewId, QString("r1"));
        testsupport::await(OwnerReviewsRepository::submitReply(alpha(), review, "  Hvala na posjeti!  "));
        bundle = load();
        QVERIFY(bundle.items[1].hasReply);
        // The blanks around the sent text are gone by the time it is read back.
        QCOMPARE(bundle.items[1].replyText, QString("Hvala na posjeti!"));
        QVERIFY(bundle.items[1].replyUpdatedAt);

        // An entry without an id is sent with an empty one, which the server does not know.
        try {
            // The failure arrives as an exception out of await(); reaching the next statement
            // means the server accepted the reply.
            testsupport::await(OwnerReviewsRepository::submitReply(alpha(), bundle.items[0], "Hvala"));
            QFAIL("an entry without an id was answered");
        } catch (const std::exception &e) {
            QCOMPARE(OwnerReviewsRepository::replyFailureText(e), QString("Recenzija ne postoji."));
        }
    }

    void replyFailureTexts() {
        // A functions error with a message shows that message alone, and one without gets the
        // general text. Any other exception gets the general text followed by its own message.
        QCOMPARE(OwnerReviewsRepository::replyFailureText(platform::FunctionsError("internal", "")),
                 QString("Greška pri spremanju odgovora."));
        QCOMPARE(OwnerReviewsRepository::replyFailureText(platform::FunctionsError("unavailable", "Nema veze.")),
                 QString("Nema veze."));
        QCOMPARE(OwnerReviewsRepository::replyFailureText(base::AppError::exception("x")),
                 QString("Greška pri spremanju odgovora: Exception: x"));
    }
};

ZD_REGISTER_TEST(TestOwnerReviews)

#include "tst_owner_reviews.moc"
