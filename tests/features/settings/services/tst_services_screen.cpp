// The services screen over the real backend: the order of categories and services, the
// badges and chips, opening and closing blocks, a drag that writes positions, the error card,
// the editing entry points and the screen's pictures.

#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/services/services_controller.h"
#include "features/settings/services/services_screen.h"
#include "features/settings/services/services_screen_rules.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/reorderable_list.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace settings;
using namespace testsupport;

namespace {

// The document the screen reads its categories and services from, and the one the drag test reads
// back to see the written positions.
const QString kList = kAlpha + "/services/list";
const QString kInventory = kAlpha + "/services/inventory";

// Wraps the time in the backend's own timestamp type, so a seeded "createdAt" is a timestamp and
// not a bare number.
QVariant ts(qint64 ms) { return QVariant::fromValue(docs::Timestamp::fromMillis(ms)); }

// A question with a single answer, the least that makes a filled questionnaire; "s2" gets three of
// them, which is where the "(3)" on its button comes from.
QVariantMap question(const QString &id) {
    return {{"id", id}, {"text", "Pitanje " + id}, {"answers", QVariantList{QVariantMap{{"id", "a"}, {"text", "Da"}}}}};
}

// Fourteen categories: "druga" at 0, "prva" at 2, nine more at 3..11, then three without a
// position: "bez" without a creation time, "ceta" and "alfa" at the same time (by name).
void seedCatalog(TestCloud &cloud) {
    // A QVariantMap sorts by key, so the order written here is lost and the screen has to derive
    // its order from the fields. "alfa" and "Ceta" share a creation time on purpose: a plain
    // character comparison would put the capital "C" before the small "a", so the expected order
    // also shows that case is ignored.
    QVariantMap categories{{"prva", QVariantMap{{"name", "Prva"}, {"position", 2}}},
                           {"druga", QVariantMap{{"name", "Druga"}, {"position", 0}}},
                           {"bez", QVariantMap{{"name", "Bez vremena"}}},
                           {"ceta", QVariantMap{{"name", "Ceta"}, {"createdAt", ts(1000)}}},
                           {"alfa", QVariantMap{{"name", "alfa"}, {"createdAt", ts(1000)}}}};
    // Ids are padded to two digits and names are not: p = 3 gives "k03" with the name "K3".
    // Position 1 stays unused, so the stored positions have a gap.
    for (int p = 3; p <= 11; ++p)
        categories.insert(QString("k%1").arg(p, 2, 10, QChar('0')),
                          QVariantMap{{"name", QString("K%1").arg(p)}, {"position", p}});
    // The services differ in what they lack: "s1" has duration, price and description, "s2" has
    // neither duration nor price and hides its price, "s3" has a whole-number price, and "lost"
    // points to a category id that is not seeded.
    const QVariantMap services{
        {"s1", QVariantMap{{"name", "Sisanje"},
                           {"categoryId", "druga"},
                           {"durationMin", 30},
                           {"price", 12.5},
                           {"position", 0},
                           {"description", "Kratko sisanje i pranje"}}},
        {"s2", QVariantMap{{"name", "Farbanje"},
                           {"categoryId", "druga"},
                           {"position", 1},
                           {"questionnaireEnabled", true},
                           {"questionnaire", QVariantList{question("q1"), question("q2"), question("q3")}},
                           {"showPrice", false}}},
        {"s3",
         QVariantMap{
             {"name", "Pramenovi"}, {"categoryId", "druga"}, {"position", 2}, {"durationMin", 90}, {"price", 25}}},
        {"lost", QVariantMap{{"name", "Bez kategorije"}, {"categoryId", "nema"}}},
    };
    cloud.seed(kList, {{"version", 1}, {"categories", categories}, {"services", services}});
    // Templates are keyed by service id. The one for "s3" has two fields, which the screen turns
    // into the chip "Sablon 2".
    cloud.seed(
        kInventory,
        {{"version", 1},
         {"templates",
          QVariantMap{
              {"s3",
               QVariantMap{
                   {"serviceName", "Pramenovi"},
                   {"fields", QVariantList{QVariantMap{{"id", "f1"}, {"label", "Boja"}, {"type", "text"}},
                                           QVariantMap{{"id", "f2"}, {"label", "Oksidant"}, {"type", "text"}}}}}}}}});
}

// Searches all descendants by object name, so the nesting inside the row does not matter. The
// texts keep the order in which the pills are found, so comparing the list checks the chips' order
// as well as their wording.
QStringList chipsOf(QWidget *row) {
    QStringList out;
    for (auto *pill : row->findChildren<platform::Pill *>(QStringLiteral("serviceChip"))) out << pill->text();
    return out;
}

// Records what the screen asks to open.
struct RecordingOpener : ServicesSheetOpener {
    // One entry per call, in call order, with the id after the colon. A single list comparison
    // therefore checks which method was reached, with which item and in what sequence.
    QStringList calls;
    void openAddCategory(ServicesScreen *, ServicesController &) override { calls << "addCategory"; }
    void openEditCategory(ServicesScreen *, ServicesController &, const ServiceCategory &c) override {
        calls << "editCategory:" + c.id;
    }
    void openAddService(ServicesScreen *, ServicesController &, const ServiceCategory &c) override {
        calls << "addService:" + c.id;
    }
    void openEditService(ServicesScreen *, ServicesController &, const ServiceItem &s) override {
        calls << "editService:" + s.id;
    }
    void openEditQuestionnaire(ServicesScreen *, ServicesController &, const ServiceItem &s) override {
        calls << "questionnaire:" + s.id;
    }
};

}  // namespace

// Runs the screen against one cloud and one signed-in context shared by all the tests. The catalog
// is seeded again before each test and the screen is destroyed after it, so a test may change the
// data but must open its own screen.
class TestServicesScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Members are destroyed in reverse order of declaration, so the screen goes before the context
    // it uses, and the context before the cloud it was built on. Keep them in this order.
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<ServicesScreen> m_screen;

    // Builds a fresh screen in m_screen and returns once it has something to show. The two path
    // parts must name the same business as kAlpha, because the catalog is seeded under that path.
    // The returned reference is valid until m_screen is reset or replaced.
    ServicesScreen &open() {
        auto controller = std::make_unique<ServicesController>(base::BusinessPath::fromParts("banja_luka", "alpha"),
                                                               ServicesRepository(m_ctx->context().firestore()));
        m_screen = std::make_unique<ServicesScreen>(m_ctx->context(), std::move(controller));
        m_screen->resize(900, 1400);
        m_screen->show();
        waitFor([&] { return !m_screen->controller().loading(); });
        // The end of loading does not yet mean that the widgets are there, so this also waits for
        // the list or, for an error or an empty catalog, the state box.
        waitFor([&] {
            return findWidget(QStringLiteral("categoriesList"), m_screen.get()) ||
                   findWidget(QStringLiteral("servicesStateBox"), m_screen.get());
        });
        return *m_screen;
    }
    platform::ReorderableList *categoriesList() {
        return findWidget<platform::ReorderableList>(QStringLiteral("categoriesList"), m_screen.get());
    }
    // Gives an empty string when the label is missing, so a comparison with the expected text
    // fails with a readable message instead of crashing on a null pointer.
    QString badgeText(const QString &name) {
        auto *l = findWidget<QLabel>(name, m_screen.get());
        return l ? l->text() : QString();
    }

private slots:
    // The account with its access to kAlpha and the business document are stored before the
    // sign-in, which then runs against data that is already complete.
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    // Writes the catalog again before each test, which undoes the positions a drag stored and
    // brings back the document that the empty-catalog test removes.
    void init() { seedCatalog(*m_cloud); }
    // The screen is destroyed before the theme returns to light, so it is not restyled on its way
    // out, and a dark picture row does not affect the next test.
    void cleanup() {
        m_screen.reset();
        core::applyAppTheme(false);
    }
    // The context was built on a reference to the cloud, so it has to go first.
    void cleanupTestCase() {
        m_ctx.reset();
        m_cloud.reset();
    }

    void rulesOfTheScreen() {
        // A whole price is written without decimals, any fraction with two: 25 gives "25" and 12.5
        // gives "12.50".
        QCOMPARE(detail::formatPrice(25), QString("25"));
        QCOMPARE(detail::formatPrice(12.5), QString("12.50"));
        QCOMPARE(detail::toRoman(10), QString("X"));
        QCOMPARE(detail::toRoman(14), QString("XIV"));
        // 1994 runs through three subtractive pairs: M (1000), CM (900), XC (90) and IV (4).
        QCOMPARE(detail::toRoman(1994), QString("MCMXCIV"));
        // The target is an insertion point counted before the item is taken out. Moving "a" from 0
        // to 2 puts it in front of "c", which stood at 2, so the result is b, a, c and not b, c,
        // a.
        QCOMPARE(detail::reorderedIds({"a", "b", "c"}, 0, 2), QStringList({"b", "a", "c"}));
        QCOMPARE(detail::reorderedIds({"a", "b", "c"}, 2, 0), QStringList({"c", "a", "b"}));
    }

    void orderBadgesAndChips() {
        open();
        QVERIFY(categoriesList());
        const QStringList ids = categoriesList()->ids();
        QCOMPARE(ids.size(), 14);
        // Stored positions 0, 2 and 3 come first in that order; the unused position 1 leaves no
        // gap in the list.
        QCOMPARE(ids.mid(0, 3), QStringList({"category_druga", "category_prva", "category_k03"}));
        // Categories without a position follow the eleven that have one. Among them the one
        // without a creation time leads, then the two with equal times by name.
        QCOMPARE(ids.mid(11), QStringList({"category_bez", "category_alfa", "category_ceta"}));
        QCOMPARE(badgeText("categoryBadge:druga"), QString("I"));
        // The badge counts the place in the list and not the stored position: "prva" has position
        // 2 and is second, "k03" is third, and so on to "k10" in tenth place.
        QCOMPARE(badgeText("categoryBadge:k10"), QString("X"));
        QCOMPARE(badgeText("categoryBadge:ceta"), QString("XIV"));
        // The count comes from the services whose "categoryId" names this category, so "lost" adds
        // to none of them.
        QCOMPARE(badgeText("categoryCount:druga"), QString("3 usluga"));
        QCOMPARE(badgeText("categoryCount:prva"), QString("0 usluga"));
        QVERIFY(findWidget(QStringLiteral("noServices:prva"), m_screen.get()));
        QVERIFY(!findWidget(QStringLiteral("serviceRow_lost"), m_screen.get()));  // its category does not exist

        auto *services = findWidget<platform::ReorderableList>(QStringLiteral("servicesList:druga"), m_screen.get());
        QVERIFY(services);
        QCOMPARE(services->ids(), QStringList({"service_s1", "service_s2", "service_s3"}));
        // Services are numbered with an Arabic numeral and a dot, counted from one: position 1
        // becomes "2.".
        QCOMPARE(badgeText("serviceBadge:s2"), QString("2."));
        QCOMPARE(chipsOf(services->row("service_s1")), QStringList({"30 min", "12.50 BAM"}));
        // A missing duration or price gets a chip of its own instead of being left out, and the
        // hidden price adds a further chip after the questionnaire one.
        QCOMPARE(chipsOf(services->row("service_s2")),
                 QStringList({"Bez trajanja", "Bez cijene", "Upitnik", "Sakrivena cijena"}));
        QCOMPARE(chipsOf(services->row("service_s3")), QStringList({"90 min", "25 BAM", "Sablon 2"}));
        auto *quiz = findWidget<QAbstractButton>(QStringLiteral("questionnaire:s2"), m_screen.get());
        QVERIFY(quiz);
        QCOMPARE(quiz->text(), QString("Uredi upitnik (3)"));
        QCOMPARE(badgeText("serviceDescription:s1"), QString("Kratko sisanje i pranje"));
    }

    void blocksOpenAndCloseAndAllOpenAgain() {
        open();
        // A newly opened screen starts with all fourteen blocks open.
        QCOMPARE(m_screen->expandedCategoryIds().size(), 14);
        QVERIFY(click(QStringLiteral("categoryHeader:druga"), m_screen.get()));
        // A closed block has no services list to be found, so its absence is the sign that the
        // click worked. The arrow is looked up after that, in the state the closing left behind.
        QVERIFY(waitFor([&] { return !findWidget(QStringLiteral("servicesList:druga"), m_screen.get()); }));
        auto *arrow = findWidget<platform::Icon>(QStringLiteral("categoryArrow:druga"), m_screen.get());
        QVERIFY(arrow);
        QCOMPARE(arrow->name(), QString("chevron_right"));
        QVERIFY(click(QStringLiteral("categoryHeader:druga"), m_screen.get()));
        QVERIFY(waitFor([&] { return findWidget(QStringLiteral("servicesList:druga"), m_screen.get()); }));
        // Closing every one: the last to close opens them all again.
        const QStringList ids = categoriesList()->ids();
        // With 14 ids, the first 13 clicks each close one block, and the click at i = 13 would
        // leave none open, so the screen opens all 14. That is why the check inside the loop
        // leaves out the last id.
        for (int i = 0; i < ids.size(); ++i) {
            // List ids carry the prefix "category_", while header names and expandedCategoryIds()
            // use the bare id.
            const QString id = ids[i].mid(QString("category_").size());
            QVERIFY(click(QStringLiteral("categoryHeader:") + id, m_screen.get()));
            // Lets the work queued by the click finish before the next header is looked up by
            // name.
            QVERIFY(processQueued());
            if (i < ids.size() - 1) QVERIFY(!m_screen->expandedCategoryIds().contains(id));
        }
        QCOMPARE(m_screen->expandedCategoryIds().size(), 14);
    }

    void dragWritesPositions() {
        open();
        auto *services = findWidget<platform::ReorderableList>(QStringLiteral("servicesList:druga"), m_screen.get());
        QVERIFY(services);
        QWidget *first = services->row("service_s1");
        // The third row above the first.
        QVERIFY(drag(services->handle("service_s3"), first, QPoint(first->width() / 2, 3)));
        // Compares whole QVariants: a missing position is an invalid value and does not equal 0,
        // whereas converting it to a number would make it look like 0.
        QVERIFY(waitFor([&] {
            const auto doc = m_cloud->read(kList);
            const QVariantMap s = doc ? doc->fields.value("services").toMap() : QVariantMap();
            return s.value("s3").toMap().value("position") == QVariant(qint64(0));
        }));
        // Read without another wait, so the new positions of all three services have to arrive in
        // the same write.
        const QVariantMap s = m_cloud->read(kList)->fields.value("services").toMap();
        QCOMPARE(s.value("s1").toMap().value("position"), QVariant(qint64(1)));
        QCOMPARE(s.value("s2").toMap().value("position"), QVariant(qint64(2)));
        // The list is looked up again on each try, because the new order can rebuild it and leave
        // the earlier pointer dangling.
        QVERIFY(waitFor([&] {
            auto *list = findWidget<platform::ReorderableList>(QStringLiteral("servicesList:druga"), m_screen.get());
            return list && list->ids().first() == QStringLiteral("service_s3");
        }));
        // A category dragged to the top, once the reads the new order started have come back
        // (a later rebuild would take the list away under the drag).
        QVERIFY(settle(m_ctx->context().firestore(), &m_ctx->context().auth()));
        QWidget *top = categoriesList()->row("category_druga");
        QVERIFY(drag(categoriesList()->handle("category_prva"), top, QPoint(top->width() / 2, 3)));
        // The whole order gets written, including categories that had no position: "ceta" is last
        // of fourteen and receives 13.
        QVERIFY(waitFor([&] {
            const QVariantMap c = m_cloud->read(kList)->fields.value("categories").toMap();
            return c.value("prva").toMap().value("position") == QVariant(qint64(0)) &&
                   c.value("druga").toMap().value("position") == QVariant(qint64(1)) &&
                   c.value("ceta").toMap().value("position") == QVariant(qint64(13));
        }));
    }

    void errorCardAndEmptyCatalog() {
        // The name is a number where a text is expected, so the document cannot be read as a
        // catalog and the error card appears.
        m_cloud->seed(kList, {{"services", QVariantMap{{"s1", QVariantMap{{"name", 7}}}}}});
        open();
        QVERIFY(findWidget(QStringLiteral("servicesErrorState"), m_screen.get()));
        QCOMPARE(badgeText("servicesStateTitle"), QString::fromUtf8("Došlo je do greške"));
        QVERIFY(badgeText("servicesStateMessage").startsWith(QString::fromUtf8("Greška: ")));
        savePicture(m_screen.get(), "services_error_light");
        // The first screen is gone before the document is removed, so the widgets found below can
        // belong only to the second one.
        m_screen.reset();
        // A missing document counts as an empty catalog and not as an error.
        m_cloud->commit({docs::WriteBuilder::remove(kList)});
        open();
        QVERIFY(findWidget(QStringLiteral("servicesEmptyState"), m_screen.get()));
        QCOMPARE(badgeText("servicesStateTitle"), QString("Nema kategorija"));
    }

    // Without an opener the editing entry points are shown but inactive; with one, each reaches it
    // with its own category or service.
    void editingEntryPointsReachTheOpener() {
        open();
        auto *add = findWidget<QAbstractButton>(QStringLiteral("addCategoryButton"), m_screen.get());
        QVERIFY(add);
        QVERIFY(!add->isEnabled());
        QVERIFY(!findWidget<QAbstractButton>(QStringLiteral("addService:druga"), m_screen.get())->isEnabled());
        RecordingOpener opener;
        m_screen->setSheetOpener(&opener);
        // The button is fetched anew on each try, since setting the opener may replace it rather
        // than enable the old one.
        QVERIFY(waitFor([&] {
            return findWidget<QAbstractButton>(QStringLiteral("addService:druga"), m_screen.get())->isEnabled();
        }));
        QVERIFY(click(QStringLiteral("addCategoryButton"), m_screen.get()));
        QVERIFY(click(QStringLiteral("addService:druga"), m_screen.get()));
        QVERIFY(click(QStringLiteral("editCategory:prva"), m_screen.get()));
        QVERIFY(click(QStringLiteral("editService:s1"), m_screen.get()));
        QVERIFY(click(QStringLiteral("questionnaire:s2"), m_screen.get()));
        QVERIFY(click(QStringLiteral("serviceName:s3"), m_screen.get()));  // a tap on the row
        QCOMPARE(opener.calls, QStringList({"addCategory", "addService:druga", "editCategory:prva", "editService:s1",
                                            "questionnaire:s2", "editService:s3"}));
        // The opener is a local object and the screen lives on until cleanup(), so the screen must
        // let go of the pointer before the opener is destroyed.
        m_screen->setSheetOpener(nullptr);
    }

    void pictures_data() { addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        // The theme is set before the screen is built, so the widgets are created with the right
        // look from the start.
        core::applyAppTheme(dark);
        open();
        QVERIFY(categoriesList());
        QVERIFY(!savePicture(m_screen.get(), dark ? "services_screen_dark" : "services_screen_light").isEmpty());
    }
};

ZD_REGISTER_TEST(TestServicesScreen)
#include "shared/base/business_path.h"
#include "tst_services_screen.moc"
