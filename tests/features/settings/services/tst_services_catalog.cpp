// The services catalog's logic: the id, position, overlay and language-split rules as tables,
// and the controller's operations and streams on the real backend, signed in as the owner.

#include "cloud/functions/function_families.h"
#include "cloud/functions/function_host.h"
#include "core/app_context.h"
#include "features/settings/services/services_controller.h"
#include "features/settings/services/services_repository.h"
#include "features/settings/services/services_translation_service.h"
#include "features/settings/services/slugify.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace settings;
using namespace testsupport;

namespace {

// The controller is opened with these two parts while the tests seed and read through paths built
// on kAlpha, so both must name the same location.
const QString kCity = QStringLiteral("banja_luka");
const QString kBusiness = QStringLiteral("alpha");
// A service is spread over several documents: the list holds the service itself, translations the
// texts in further languages, and inventory its template. The checks below therefore often read
// more than one of them.
const QString kList = kAlpha + "/services/list";
const QString kTranslations = kAlpha + "/services/translations";
const QString kInventory = kAlpha + "/services/inventory";
const QString kHealthCard = kAlpha + "/services/healthCard";

QString u(const char *s) { return QString::fromUtf8(s); }

// Turns the outcome of an operation into text: "ok" when it finishes, otherwise the error's
// message. The AppError handler stands first so that its message is used rather than what(). The
// task's own result is thrown away, so tests that need it await the task directly.
template <class T>
QString failureOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const base::AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("ok");
}

// A missing document reads as an empty map. A check that something is absent therefore holds both
// when the key is gone and when the whole document is.
QVariantMap fieldsOf(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}

// Walks a dotted path such as "categories.sisanje.nameLocalized" through nested maps. A missing
// step, or one that is no map, gives an empty map. The end must itself be a map, so a plain value
// is read by asking for its parent and calling value() on that.
QVariantMap at(const QVariantMap &m, const QString &dotted) {
    QVariant v = m;
    for (const QString &k : dotted.split('.')) v = v.toMap().value(k);
    return v.toMap();
}

LocalizedStrings loc(std::initializer_list<std::pair<const char *, const char *>> entries) {
    LocalizedStrings m;
    for (const auto &[k, v] : entries) m.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return m;
}

// The first translations read waits, every later one answers at once.
QCoro::Task<std::optional<QVariantMap>> readTranslations(docs::DocumentReference ref, int delayMs) {
    // With a delay of 0 the coroutine goes straight on to the read. The reference is taken by
    // value because the coroutine can still be suspended after the call that started it has
    // returned.
    if (delayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    const docs::DocumentSnapshot snap = co_await ref.get();
    // A missing document is reported as no value, which stays different from a document that
    // exists without fields.
    if (!snap.exists()) co_return std::nullopt;
    co_return std::optional<QVariantMap>(snap.data());
}

// While `held` is on, a read waits until it is off again, and the stream's later snapshots
// with it: the controller keeps showing what it had.
QCoro::Task<std::optional<QVariantMap>> readUnlessHeld(docs::DocumentReference ref, std::shared_ptr<bool> held) {
    while (*held) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    // The document is read after the wait, so the reader gets it as it stands on release, not as
    // it was when the call began. The shared pointer keeps the flag alive for as long as a read is
    // waiting.
    const docs::DocumentSnapshot snap = co_await ref.get();
    if (!snap.exists()) co_return std::nullopt;
    co_return std::optional<QVariantMap>(snap.data());
}

// A translator that is never reached: every text falls back to itself.
QCoro::Task<QVariantMap> noTranslator(QString, QVariantMap) {
    // The co_return below is not reached, but it makes this function a coroutine. The error is
    // therefore raised when the task is awaited and not while it is being created.
    throw docs::DocsError("unavailable", "Prevodilac ne radi.");
    co_return QVariantMap();
}

}  // namespace

// The table-driven slots check pure functions; the others follow one path: seed the documents,
// open a controller, wait until its streams show the data, run an operation, then read the stored
// documents directly from the cloud. The cloud and the signed-in context are shared by the whole
// class, while the documents are cleared before each test and the controller is dropped after it.
// A test that goes on from its own write must first wait until the controller shows it.
class TestServicesCatalog : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built on the cloud above, so it has to go before it. The order of the members gives that, as
    // C++ destroys them in reverse, and cleanupTestCase keeps the same order.
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<ServicesController> m_controller;

    ServicesRepository repository() { return ServicesRepository(m_ctx->context().firestore()); }
    // Replaces the previous controller and returns once the first load is over. The reference is
    // good until the next open() or cleanup(), which destroy the controller behind it.
    ServicesController &open() {
        m_controller =
            std::make_unique<ServicesController>(base::BusinessPath::fromParts(kCity, kBusiness), repository());
        // Loading also ends when the first load fails, so this wait alone does not prove that data
        // has arrived. Tests that need a certain service or category wait for it with settled().
        waitFor([&] { return !m_controller->loading(); });
        return *m_controller;
    }
    // Until the controller shows what was written.
    bool settled(const std::function<bool(const ServicesController &)> &condition) {
        // Looks at the controller made by open(). Tests with controllers of their own use waitFor
        // directly.
        return waitFor([&] { return condition(*m_controller); });
    }
    void seedList(const QVariantMap &fields) { m_cloud->seed(kList, fields); }

private slots:
    // Sets up the shared cloud once, with access rules on, so the controller's reads and writes
    // run with the rights of the signed-in owner. The owner's account and access entry must exist
    // before the sign-in.
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    // Runs before each test and removes the four service documents in one commit. The business
    // document and the owner's account stay, as they are created just once.
    void init() {
        m_cloud->commit({docs::WriteBuilder::remove(kList), docs::WriteBuilder::remove(kTranslations),
                         docs::WriteBuilder::remove(kInventory), docs::WriteBuilder::remove(kHealthCard)});
    }
    void cleanup() {
        // The controller goes first, which ends its use of the documents before the next init()
        // deletes them.
        m_controller.reset();
        // Puts the regular functions back after every test, because one test replaces the
        // translating function with a failing one. Without this line, later tests would get
        // fallback texts.
        cloud::registerCatalogFunctions(m_cloud->server().part<cloud::FunctionHost>()->registry());
    }
    void cleanupTestCase() {
        m_ctx.reset();
        m_cloud.reset();
    }

    // ---- rules as tables ----

    void slugs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        // Blanks at the ends are dropped, and the run of blank, ampersand and blank becomes a
        // single dash.
        QTest::newRow("marked letters, blanks, ampersand") << u("  Šišanje & Feniranje ") << "sisanje-feniranje";
        // "Đ" becomes the two letters "dj", so the slug is longer than the name: 8 letters become
        // 10.
        QTest::newRow("dj") << u("Đurđevak") << "djurdjevak";
        QTest::newRow("dash runs and capitals") << u("Ćevap--Č") << "cevap-c";
        QTest::newRow("punctuation only") << "!!!"
                                          << "";
        // Cyrillic letters are not transliterated here and leave nothing over. An empty slug
        // cannot serve as an id, which is why adding a category or service under such a name is
        // refused further down.
        QTest::newRow("cyrillic only") << u("Масажа") << "";
        QTest::newRow("digits kept") << "Paket 2 + 1"
                                     << "paket-2-1";
    }
    // The second check ties the two functions together: a slug that is not empty must be a valid
    // id, and the empty one must not be.
    void slugs() {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(slugifyNameToId(name), slug);
        QCOMPARE(isValidServiceId(slug), !slug.isEmpty());
    }

    void uniqueIdsAndPositions() {
        // The plain id is tried first, then numbers from 2 upwards until one is free. With
        // "masaza" and "masaza-2" taken, the result is "masaza-3".
        QCOMPARE(ensureUniqueId("masaza", {"masaza", "masaza-2"}), QString("masaza-3"));
        // A taken "masaza-2" does not matter while the plain id is free.
        QCOMPARE(ensureUniqueId("masaza", {"masaza-2"}), QString("masaza"));
        QVERIFY(!isValidServiceId("a--b"));
        QVERIFY(!isValidServiceId("-a"));
        QVERIFY(!isValidServiceId("A"));
        QCOMPARE(ServicesController::nextPosition({}), 0);
        // The next position is the highest one plus 1, so {0, 5} gives 6 and the gap between them
        // is not filled. Missing positions are skipped, and a list with no position at all starts
        // at 0.
        QCOMPARE(ServicesController::nextPosition({0, 5}), 6);
        QCOMPARE(ServicesController::nextPosition({std::nullopt, std::nullopt}), 0);
        QCOMPARE(ServicesController::nextPosition({std::nullopt, 2}), 3);
    }

    void overlay_data() {
        QTest::addColumn<QVariantMap>("list");
        QTest::addColumn<QVariantMap>("translations");
        QTest::addColumn<QString>("path");  // a localized map inside the result
        QTest::addColumn<QVariantMap>("expected");
        // The question's id is stored with blanks around it, as " q1 ", while the translations use
        // "q1". The question row below passes only if the two are matched after trimming.
        const QVariantMap service{
            {"name", "Masaza"},
            {"nameLocalized", QVariantMap{{"sr-Latn", "Masaza"}, {"en", "Old"}}},
            {"questionnaire",
             QVariantList{QVariantMap{{"id", " q1 "},
                                      {"text", "Duga?"},
                                      {"answers", QVariantList{QVariantMap{{"id", "a1"}, {"text", "Da"}}}}}}}};
        const QVariantMap list{{"services", QVariantMap{{"s1", service}}},
                               {"categories", QVariantMap{{"c1", QVariantMap{{"name", "Tijelo"}}}}}};
        // The same translation is used for "s1", which is in the list, and for "ghost", which is
        // not. Its second question has an empty id, an entry that belongs to no question of the
        // list.
        const QVariantMap trService{
            {"nameLocalized", QVariantMap{{"en", "Massage"}}},
            {"questionnaire",
             QVariantList{QVariantMap{{"id", "q1"},
                                      {"textLocalized", QVariantMap{{"en", "Long?"}}},
                                      {"answers", QVariantList{QVariantMap{
                                                      {"id", "a1"}, {"textLocalized", QVariantMap{{"en", "Yes"}}}}}}},
                          QVariantMap{{"id", ""}, {"textLocalized", QVariantMap{{"en", "Nobody"}}}}}}};
        const QVariantMap tr{
            {"services", QVariantMap{{"s1", trService}, {"ghost", trService}}},
            {"categories", QVariantMap{{"c1", QVariantMap{{"nameLocalized", QVariantMap{{"de", "Körper"}}}}}}}};
        // Texts are merged language by language: "en" changes from "Old" to "Massage", while
        // "sr-Latn", which the translations lack, keeps the list's text.
        QTest::newRow("translation wins, list keeps its own")
            << list << tr << "services.s1.nameLocalized" << QVariantMap{{"sr-Latn", "Masaza"}, {"en", "Massage"}};
        // The category has no localized names in the list at all, so the overlay has to create the
        // map and not just fill an existing one.
        QTest::newRow("category") << list << tr << "categories.c1.nameLocalized" << QVariantMap{{"de", u("Körper")}};
        QTest::newRow("question matched by trimmed id")
            << list << tr << "services.s1.questionnaire.0.textLocalized" << QVariantMap{{"en", "Long?"}};
        QTest::newRow("answer") << list << tr << "services.s1.questionnaire.0.answers.0.textLocalized"
                                << QVariantMap{{"en", "Yes"}};
        QTest::newRow("no service added for a stranger id") << list << tr << "services.ghost" << QVariantMap();
        // A value of the wrong type under "services" is passed over like a missing one, so the
        // list keeps its own texts, the old English one included.
        QTest::newRow("no translations") << list << QVariantMap{{"services", "not a map"}}
                                         << "services.s1.nameLocalized"
                                         << QVariantMap{{"sr-Latn", "Masaza"}, {"en", "Old"}};
    }
    void overlay() {
        QFETCH(QVariantMap, list);
        QFETCH(QVariantMap, translations);
        QFETCH(QString, path);
        QFETCH(QVariantMap, expected);
        // Changes the list in place. QFETCH has made a local copy, so the maps shared by the rows
        // stay as they were.
        ServicesRepository::applyTranslationsOverlay(list, translations);
        QVariant v = list;
        for (const QString &k : path.split('.')) {
            bool isIndex = false;
            // A step made of digits picks an entry of a list and any other step a key of a map, so
            // "questionnaire.0.answers.0" goes through both. A missing step ends in an empty map,
            // which is what the "ghost" row expects.
            const int i = k.toInt(&isIndex);
            v = isIndex ? v.toList().value(i) : v.toMap().value(k);
        }
        QCOMPARE(v.toMap(), expected);
    }

    void localeSplit_data() {
        QTest::addColumn<LocalizedStrings>("names");
        QTest::addColumn<QVariantMap>("inList");          // "nameLocalized" of the list entry ({} = absent)
        QTest::addColumn<QVariantMap>("inTranslations");  // the translations entry ({} = removed)
        // The Serbian texts stay in the list document, while other languages such as "en" and "de"
        // go to the translations document. This service has none of those, so its translations
        // entry is empty.
        QTest::newRow("only sr-Latn") << loc({{"sr-Latn", "Masaža"}}) << QVariantMap{{"sr-Latn", u("Masaža")}}
                                      << QVariantMap();
        QTest::newRow("only en and de") << loc({{"en", "Massage"}, {"de", "Massage"}}) << QVariantMap()
                                        << QVariantMap{
                                               {"nameLocalized", QVariantMap{{"en", "Massage"}, {"de", "Massage"}}}};
        // Keys and texts are trimmed, so " sr-Cyrl " is stored as "sr-Cyrl". The blank "en" text
        // and the "bs" one go to neither document.
        QTest::newRow("blank and bs stored nowhere") << loc({{"bs", "Masaža"}, {"en", "  "}, {" sr-Cyrl ", " Масажа "}})
                                                     << QVariantMap{{"sr-Cyrl", u("Масажа")}} << QVariantMap();
    }
    void localeSplit() {
        QFETCH(LocalizedStrings, names);
        QFETCH(QVariantMap, inList);
        QFETCH(QVariantMap, inTranslations);
        ServiceItem item =
            ServiceItem::create("masaza", u("Masaža"), std::nullopt, std::nullopt, {}, 30, 0, std::nullopt);
        // Set after create(), so the row's map replaces whatever names create() may have put
        // there.
        item.nameLocalized = names;
        const QVariantMap entry = ServicesRepository::primaryServiceMap(item);
        QCOMPARE(entry.value("nameLocalized").toMap(), inList);
        // Reading a missing key as a map also gives an empty one, so the comparison above cannot
        // tell an absent key from an empty map. This line requires the key to be absent.
        QCOMPARE(entry.contains("nameLocalized"), !inList.isEmpty());
        QVERIFY(!entry.contains("questionnaire"));
        QVERIFY(!entry.contains("resourceFields"));
        QCOMPARE(ServicesRepository::externalServiceMap(item), inTranslations);
    }

    void questionForms() {
        ServiceQuestion q;
        q.id = "q1";
        q.text = "Duga kosa?";
        ServiceQuestionAnswer a;
        a.id = "a1";
        a.text = "Da";
        a.textLocalized = loc({{"en", "Yes"}});
        q.answers = {a};
        const QVariantMap primary = ServicesRepository::primaryQuestionMap(q);
        // Eight keys are written although just the id, the text and one answer were set, so a
        // reader finds the unset parts as well. A QVariantMap keeps its keys sorted, hence the
        // alphabetical order.
        QCOMPARE(primary.keys(), QStringList({"allowMultiple", "answers", "description", "descriptionLocalized", "id",
                                              "questionVisible", "text", "textLocalized"}));
        const QVariantMap answer = primary.value("answers").toList().first().toMap();
        // Unset extras are stored with a definite type: a whole-number 0 for the minutes, a
        // decimal 0.0 for the price, and an explicit null for the target segment.
        QCOMPARE(answer.value("extraDurationMin"), QVariant(qint64(0)));
        QCOMPARE(answer.value("extraPrice"), QVariant(0.0));
        QVERIFY(docs::isNull(answer.value("targetSegmentId")));
        // Only one answer's "en" text: the id and that answer.
        const QVariantMap external = ServicesRepository::externalQuestionMap(q);
        // The question's own text has no translation and is left out. Its id stays, because the
        // overlay needs it to find the question that the answer belongs to.
        QCOMPARE(
            external,
            (QVariantMap{
                {"id", "q1"},
                {"answers", QVariantList{QVariantMap{{"id", "a1"}, {"textLocalized", QVariantMap{{"en", "Yes"}}}}}}}));
    }

    // ---- the controller on the backend ----

    void emptyLocationLoadsEmpty() {
        // init() has removed the documents, so this is a location without any. Missing documents
        // count as empty ones and not as an error.
        ServicesController &c = open();
        QVERIFY(!c.error());
        QVERIFY(c.listDoc().categories.isEmpty());
        QVERIFY(c.inventoryDoc().items.isEmpty());
        QVERIFY(!c.healthCardTemplate());
    }

    void categoryGetsFallbackTextsWhenTheFunctionFails() {
        // Adding a function under an existing name replaces it. The failure is raised on the
        // server side, so the controller meets it as it would a real outage; cleanup() puts the
        // regular function back.
        m_cloud->server().part<cloud::FunctionHost>()->registry().add(
            "translateBusinessServiceText", [](const cloud::FunctionCall &) -> QVariant {
                throw docs::DocsError("unavailable", "Prevodilac ne radi.");
            });
        ServicesController &c = open();
        const QString id = await(c.addCategory(u(" Šišanje ")));
        QCOMPARE(id, QString("sisanje"));
        const QVariantMap list = fieldsOf(*m_cloud, kList);
        // Both Serbian scripts are there although the translator failed: the Cyrillic text is made
        // from the Latin one without it. The blanks around the typed name are gone.
        QCOMPARE(at(list, "categories.sisanje.nameLocalized"),
                 (QVariantMap{{"sr-Latn", u("Šišanje")}, {"sr-Cyrl", u("Шишање")}}));
        QCOMPARE(at(list, "categories.sisanje").value("position"), QVariant(qint64(0)));
        // The list document did not exist before this call, so adding the first category also
        // creates it, with version 1.
        QCOMPARE(list.value("version"), QVariant(qint64(1)));
        const QVariantMap tr = fieldsOf(*m_cloud, kTranslations);
        // Each language the translator should have supplied gets the untranslated name, so no
        // language is left without a text.
        QCOMPARE(at(tr, "categories.sisanje.nameLocalized"),
                 (QVariantMap{{"en", u("Šišanje")}, {"de", u("Šišanje")}, {"ru", u("Šišanje")}, {"hu", u("Šišanje")}}));
        // A second one of the same name gets the next id and position.
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().categories.contains("sisanje"); }));
        // The plain slug is taken now, so the numbering starts at 2. The position is one above the
        // first category's 0.
        QCOMPARE(await(c.addCategory(u("Šišanje"))), QString("sisanje-2"));
        QCOMPARE(at(fieldsOf(*m_cloud, kList), "categories.sisanje-2").value("position"), QVariant(qint64(1)));
        // The list's next snapshot brings the four translated texts of the first back.
        QVERIFY(settled([](const ServicesController &c) {
            // Six texts are the two Serbian ones from the list document plus four from the
            // translations document, so the count is reached only when the overlay has joined
            // both.
            return c.listDoc().categories.contains("sisanje-2") &&
                   c.listDoc().categories.value("sisanje").nameLocalized.size() == 6;
        }));
        // A name that is blank after trimming and a name that yields no slug are refused with
        // different messages. The Cyrillic name below is the second case.
        QCOMPARE(failureOf(c.addCategory("  ")), u("Naziv kategorije ne može biti prazan."));
        QCOMPARE(failureOf(c.addCategory(u("Масажа"))), u("Naziv kategorije nije validan za ID."));
    }

    void addAndUpdateServices_data() {
        QTest::addColumn<QString>("step");  // add or update
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QString>("outcome");
        // An invalid variant stands for a value that is not given; the test then leaves that
        // optional unset.
        const QVariant none;
        // The outcome column holds three kinds of text: the new id for a successful add, "ok" for
        // a successful update, and the error message for a refused one.
        QTest::newRow("add") << "add"
                             << "Masaza" << QVariant(30) << QVariant(20.0) << QVariant("tijelo") << "masaza";
        QTest::newRow("add blank name") << "add"
                                        << "  " << none << none << none << u("Naziv usluge ne može biti prazan.");
        // Adding refuses a duration of 0, whereas the update row further down accepts it. Keep the
        // two rules apart when changing either.
        QTest::newRow("add 0 minutes") << "add"
                                       << "X" << QVariant(0) << none << none << u("Trajanje mora biti veće od 0.");
        QTest::newRow("add negative price")
            << "add"
            << "X" << none << QVariant(-1.0) << none << u("Cijena ne može biti negativna.");
        QTest::newRow("add cyrillic name") << "add" << u("Масажа") << none << none << none
                                           << u("ID usluge nije validan. Dozvoljeno: slova/brojevi i crtica.");
        QTest::newRow("add unknown category")
            << "add"
            << "X" << none << none << QVariant("nema") << u("Kategorija \"nema\" ne postoji.");
        QTest::newRow("update 0 minutes") << "update"
                                          << "Sisanje" << QVariant(0) << none << none << "ok";
        QTest::newRow("update negative minutes")
            << "update"
            << "Sisanje" << QVariant(-5) << none << none << u("Trajanje ne može biti negativno.");
        // The name is one blank and not empty, because the test uses an empty name to pick the
        // unknown service.
        QTest::newRow("update blank name") << "update"
                                           << " " << none << none << none << u("Naziv usluge ne može biti prazan.");
        QTest::newRow("update unknown category")
            << "update"
            << "Sisanje" << none << none << QVariant("nema") << u("Kategorija \"nema\" ne postoji.");
        QTest::newRow("update unknown service") << "update"
                                                << "" << none << none << none << u("Usluga \"nema\" ne postoji.");
    }
    // Runs one add or one update against a list with one category and one service, then compares
    // the stored list with the copy taken before. On refusal the services must be exactly as they
    // were.
    void addAndUpdateServices() {
        QFETCH(QString, step);
        QFETCH(QString, name);
        QFETCH(QVariant, duration);
        QFETCH(QVariant, price);
        QFETCH(QVariant, category);
        QFETCH(QString, outcome);
        seedList({{"version", 1},
                  {"categories",
                   QVariantMap{{"tijelo", QVariantMap{{"name", "Tijelo"},
                                                      {"position", 0},
                                                      {"nameLocalized", QVariantMap{{"sr-Latn", "Tijelo"}}}}}}},
                  {"services", QVariantMap{{"sisanje", QVariantMap{{"name", "Sisanje"}, {"durationMin", 30}}}}}});
        ServicesController &c = open();
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().services.contains("sisanje"); }));
        const QVariantMap before = fieldsOf(*m_cloud, kList);
        QString result;
        if (step == "add") {
            NewServiceValues v;
            v.name = name;
            // Only values the row gives are set, so the operation can tell "not given" from a 0 or
            // an empty text.
            if (duration.isValid()) v.durationMin = duration.toInt();
            if (price.isValid()) v.price = price.toDouble();
            if (category.isValid()) v.categoryId = category.toString();
            try {
                result = await(c.addService(v));
            } catch (const base::AppError &e) {
                // For an add the result is either the new id or the message of an AppError. Any
                // other exception leaves the slot and fails the row.
                result = e.message();
            }
        } else {
            ServiceUpdate up;
            up.name = name;
            if (duration.isValid()) up.durationMin = duration.toInt();
            if (category.isValid()) up.categoryId = category.toString();
            // An empty name sends the update to the id "nema", which is not in the seeded list.
            // That is how the "update unknown service" row gets its error.
            result = failureOf(c.updateService(name.isEmpty() ? "nema" : "sisanje", false, {}, up));
        }
        QCOMPARE(result, outcome);
        const QVariantMap after = fieldsOf(*m_cloud, kList);
        if (outcome == "masaza") {
            const QVariantMap s = at(after, "services.masaza");
            QCOMPARE(s.value("categoryName").toString(), QString("Tijelo"));
            // The category's name and its localized names are copied into the service when it is
            // added, which is why renaming a category has to rewrite its services too.
            QCOMPARE(s.value("categoryNameLocalized").toMap(), (QVariantMap{{"sr-Latn", "Tijelo"}}));
            // The other service belongs to no category, so the new one is the first in "tijelo"
            // and starts at 0.
            QCOMPARE(s.value("position"), QVariant(qint64(0)));
            QCOMPARE(s.value("price"), QVariant(20.0));
        } else if (outcome == "ok") {
            // The 0 is really stored in place of the old 30; it does not remove the field.
            QCOMPARE(at(after, "services.sisanje").value("durationMin"), QVariant(qint64(0)));
        } else {
            QCOMPARE(after.value("services"), before.value("services"));  // refused before any write
        }
    }

    void updatesKeepOrClearTheCategory() {
        // "a" has a category and position 4, while "free" has no category and position 2. The last
        // step relies on that 2.
        seedList(
            {{"categories", QVariantMap{{"tijelo", QVariantMap{{"name", "Tijelo"}, {"position", 0}}}}},
             {"services", QVariantMap{{"a", QVariantMap{{"name", "A"},
                                                        {"categoryId", "tijelo"},
                                                        {"categoryName", "Tijelo"},
                                                        {"categoryNameLocalized", QVariantMap{{"sr-Latn", "Tijelo"}}},
                                                        {"position", 4}}},
                                      {"free", QVariantMap{{"name", "Free"}, {"position", 2}}}}}});
        ServicesController &c = open();
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().services.size() == 2; }));
        ServiceQuestion q;
        q.id = "q1";
        q.text = "Duga?";
        // Only the questionnaire: the category stays whole.
        await(c.updateService("a", true, {q}));
        // The call passed no ServiceUpdate, so fields it did not mention, such as the category and
        // position 4, have to come through the rewrite unchanged.
        QVariantMap a = at(fieldsOf(*m_cloud, kList), "services.a");
        QCOMPARE(a.value("categoryId").toString(), QString("tijelo"));
        QCOMPARE(a.value("categoryName").toString(), QString("Tijelo"));
        QCOMPARE(a.value("categoryNameLocalized").toMap(), (QVariantMap{{"sr-Latn", "Tijelo"}}));
        QCOMPARE(a.value("position"), QVariant(qint64(4)));
        QCOMPARE(a.value("questionnaire").toList().size(), 1);
        // A renamed category reaches its services with its name.
        QVERIFY(
            settled([](const ServicesController &c) { return c.listDoc().services.value("a").questionnaireEnabled; }));
        await(c.updateCategoryName("tijelo", "Lice"));
        // The service itself was not edited. Its copied category name changed as part of renaming
        // the category.
        QCOMPARE(at(fieldsOf(*m_cloud, kList), "services.a").value("categoryName").toString(), QString("Lice"));
        QVERIFY(settled(
            [](const ServicesController &c) { return c.listDoc().services.value("a").categoryName == "Lice"; }));
        // A blank category clears all three and places it after the services without category.
        ServiceUpdate clear;
        // A blank text and an unset optional mean different things here: unset keeps the category,
        // blank removes it.
        clear.categoryId = " ";
        await(c.updateService("a", true, {q}, clear));
        a = at(fieldsOf(*m_cloud, kList), "services.a");
        // The keys are removed altogether and not stored as empty texts or nulls.
        QVERIFY(!a.contains("categoryId"));
        QVERIFY(!a.contains("categoryName"));
        QVERIFY(!a.contains("categoryNameLocalized"));
        // Without a category the service joins "free", which stands at 2, so it gets 2 + 1 = 3 and
        // loses its old position 4.
        QCOMPARE(a.value("position"), QVariant(qint64(3)));
    }

    void categoryDeleteTakesItsServices() {
        seedList({{"categories", QVariantMap{{"c1", QVariantMap{{"name", "C1"}}}, {"c2", QVariantMap{{"name", "C2"}}}}},
                  {"services", QVariantMap{{"s1", QVariantMap{{"name", "S1"}, {"categoryId", "c1"}}},
                                           {"s2", QVariantMap{{"name", "S2"}, {"categoryId", "c1"}}},
                                           {"s3", QVariantMap{{"name", "S3"}, {"categoryId", "c2"}}}}}});
        // One of the services to be deleted also has a translations entry, so the test can see
        // whether that document is cleaned up too.
        m_cloud->seed(kTranslations,
                      {{"services", QVariantMap{{"s1", QVariantMap{{"nameLocalized", QVariantMap{{"en", "S"}}}}}}}});
        ServicesController &c = open();
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().services.size() == 3; }));
        await(c.deleteCategory("c1"));
        const QVariantMap list = fieldsOf(*m_cloud, kList);
        QCOMPARE(list.value("categories").toMap().keys(), QStringList({"c2"}));
        // Both services of "c1" go with it, while "s3" stays because it belongs to "c2".
        QCOMPARE(list.value("services").toMap().keys(), QStringList({"s3"}));
        QVERIFY(!fieldsOf(*m_cloud, kTranslations).value("services").toMap().contains("s1"));
        // Deleting the same category again is an error and not a silent success.
        QCOMPARE(failureOf(c.deleteCategory("c1")), u("Kategorija \"c1\" ne postoji."));
    }

    void reordersWritePositionsOrNothing() {
        seedList({{"categories", QVariantMap{{"a", QVariantMap{{"name", "A"}, {"position", 0}}},
                                             {"b", QVariantMap{{"name", "B"}, {"position", 1}}}}},
                  {"services", QVariantMap{{"s1", QVariantMap{{"name", "S1"}, {"categoryId", "a"}}},
                                           {"s2", QVariantMap{{"name", "S2"}, {"categoryId", "a"}}},
                                           {"s3", QVariantMap{{"name", "S3"}, {"categoryId", "b"}}}}}});
        ServicesController &c = open();
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().services.size() == 3; }));
        const QVariantMap before = fieldsOf(*m_cloud, kList);
        const QString bad = u("Lista usluga za sortiranje nije validna.");
        // The list must name the category's services exactly once each. Here "s2" is missing; in
        // the next call "s3" belongs to another category, and in the one after that "s1" comes
        // twice, so a check of the length alone would let both of those pass.
        QCOMPARE(failureOf(c.reorderServicesInCategory("a", {"s1"})), bad);
        QCOMPARE(failureOf(c.reorderServicesInCategory("a", {"s1", "s3"})), bad);
        QCOMPARE(failureOf(c.reorderServicesInCategory("a", {"s1", "s1"})), bad);
        QCOMPARE(failureOf(c.reorderCategories({"a", "a"})), u("Lista kategorija za sortiranje nije validna."));
        QCOMPARE(failureOf(c.reorderCategories({"b", "ghost"})), u("Lista kategorija za sortiranje nije validna."));
        // The whole document is compared, so a refused reorder may not leave even a changed stamp
        // behind.
        QCOMPARE(fieldsOf(*m_cloud, kList), before);

        // The place in the list becomes the position: "s2" comes first and gets 0, "s1" gets 1.
        // Categories work the same way.
        await(c.reorderServicesInCategory("a", {"s2", "s1"}));
        await(c.reorderCategories({"b", "a"}));
        const QVariantMap after = fieldsOf(*m_cloud, kList);
        QCOMPARE(at(after, "services.s2").value("position"), QVariant(qint64(0)));
        QCOMPARE(at(after, "services.s1").value("position"), QVariant(qint64(1)));
        QCOMPARE(at(after, "categories.b").value("position"), QVariant(qint64(0)));
        QCOMPARE(at(after, "categories.a").value("position"), QVariant(qint64(1)));
    }

    void equipmentDeleteRewritesItsServices() {
        seedList({{"equipment",
                   QVariantMap{{"lampa", QVariantMap{{"name", "Lampa"}}}, {"stol", QVariantMap{{"name", "Stol"}}}}},
                  {"services",
                   QVariantMap{{"s1", QVariantMap{{"name", "S1"}, {"equipmentIds", QVariantList{"lampa", "stol"}}}},
                               {"s2", QVariantMap{{"name", "S2"}, {"equipmentIds", QVariantList{"lampa"}}}},
                               {"s3", QVariantMap{{"name", "S3"}, {"equipmentIds", QVariantList{"stol"}}}}}}});
        ServicesController &c = open();
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().equipment.size() == 2; }));
        QCOMPARE(failureOf(c.deleteEquipmentItem("nema")), u("Pribor \"nema\" ne postoji."));
        await(c.deleteEquipmentItem("lampa"));
        const QVariantMap list = fieldsOf(*m_cloud, kList);
        QCOMPARE(list.value("equipment").toMap().keys(), QStringList({"stol"}));
        // Just the deleted id is taken out of the service's list; the other equipment stays.
        QCOMPARE(at(list, "services.s1").value("equipmentIds").toList(), QVariantList({"stol"}));
        // "s2" used nothing but the lamp. When its last id goes, the key is removed and no empty
        // list is stored.
        QVERIFY(!at(list, "services.s2").contains("equipmentIds"));
        QCOMPARE(at(list, "services.s3").value("equipmentIds").toList(), QVariantList({"stol"}));
    }

    // Another desk edits and adds services while this desk's controller still shows its opening
    // copy: deleting equipment and renaming a category change only their own fields of the
    // services as stored, so the other desk's edits and its new service are kept.
    void equipmentDeleteAndRenameKeepAnotherDesksEdits() {
        // A cloud of its own, separate from the shared one, because this test needs two clients
        // working side by side. It is declared first so that it outlives the clients and
        // controllers made from it.
        TestCloud cloud;
        cloud.seed(
            kList,
            {{"categories", QVariantMap{{"kosa", QVariantMap{{"name", "Kosa"},
                                                             {"nameLocalized", QVariantMap{{"sr-Latn", "Kosa"}}}}}}},
             {"equipment",
              QVariantMap{{"lampa", QVariantMap{{"name", "Lampa"}}}, {"stol", QVariantMap{{"name", "Stol"}}}}},
             {"services", QVariantMap{{"s1", QVariantMap{{"name", "S1"},
                                                         {"nameLocalized", QVariantMap{{"sr-Latn", "S1"}}},
                                                         {"categoryId", "kosa"},
                                                         {"categoryName", "Kosa"},
                                                         {"price", 10},
                                                         {"equipmentIds", QVariantList{"lampa", "stol"}}}}}}});
        const std::unique_ptr<docs::Firestore> deskA = cloud.newClient();
        const std::unique_ptr<docs::Firestore> deskB = cloud.newClient();
        const base::BusinessPath business = base::BusinessPath::fromParts(kCity, kBusiness);
        const auto held = std::make_shared<bool>(false);
        ServicesRepository repositoryA(*deskA);
        // Only desk A's translations reads can be held. The reader is set before the repository is
        // handed to the controller, which reads through it from then on.
        repositoryA.setTranslationsReader([held](docs::DocumentReference ref) { return readUnlessHeld(ref, held); });
        ServicesController a(business, repositoryA, ServicesTranslationService(&noTranslator));
        // The failing translator makes the texts predictable: the English one equals the name
        // itself, as checked near the end.
        ServicesController b(business, ServicesRepository(*deskB), ServicesTranslationService(&noTranslator));
        // Both controllers must have their opening copy before the hold begins; otherwise A would
        // have nothing to show and the test would not cover an outdated copy.
        QVERIFY(waitFor([&] { return a.listDoc().services.size() == 1 && b.listDoc().services.size() == 1; }));
        *held = true;
        ServiceUpdate repriced;
        repriced.price = 25.0;
        // B changes the price while A still has 10. If A later wrote back its own copy of the
        // service, the 25 would be lost.
        await(b.updateService("s1", false, {}, repriced));
        NewServiceValues added;
        added.categoryId = "kosa";
        added.name = "S2";
        added.equipmentIds = {"lampa"};
        QCOMPARE(await(b.addService(added)), QString("s2"));
        // Confirms the setup: A still knows one service although two are stored. Without this
        // check the test could pass without A's copy ever being out of date.
        QCOMPARE(a.listDoc().services.size(), 1);

        // A has not seen "s2", yet the lamp must disappear from it as well, so the services to
        // change have to come from the stored list and not from A's copy.
        await(a.deleteEquipmentItem("lampa"));
        await(a.updateCategoryName("kosa", "Frizura"));
        const QVariantMap list = fieldsOf(cloud, kList);
        QCOMPARE(list.value("equipment").toMap().keys(), QStringList{"stol"});
        QCOMPARE(at(list, "services.s1").value("price").toDouble(), 25.0);
        QCOMPARE(at(list, "services.s1").value("equipmentIds").toList(), QVariantList{"stol"});
        // The new service had just the lamp, so its equipment key is removed, as in
        // equipmentDeleteRewritesItsServices.
        QVERIFY(!at(list, "services.s2").contains("equipmentIds"));
        QCOMPARE(at(list, "categories.kosa").value("name").toString(), QString("Frizura"));
        for (const QString id : {"s1", "s2"}) {
            QCOMPARE(at(list, "services." + id).value("categoryName").toString(), QString("Frizura"));
            // Renaming writes both Serbian scripts anew, even though the seeded category had just
            // the Latin one.
            QCOMPARE(at(list, "services." + id + ".categoryNameLocalized"),
                     (QVariantMap{{"sr-Latn", "Frizura"}, {"sr-Cyrl", u("Фризура")}}));
            // The copied category name also lives in the translations document, so a rename has to
            // update it there. With the translator failing, the English text is the new name
            // itself.
            QCOMPARE(
                at(fieldsOf(cloud, kTranslations), "services." + id + ".categoryNameLocalized").value("en").toString(),
                QString("Frizura"));
        }
        QCOMPARE(at(list, "services.s2").value("name").toString(), QString("S2"));
        *held = false;
        // Once the hold ends, the waiting read finishes and A catches up with what both desks
        // wrote, including the service it did not know.
        QVERIFY(waitFor([&] { return a.listDoc().services.value("s2").categoryName == QString("Frizura"); }));
        QCOMPARE(failureOf(a.updateCategoryName("nema", "X")), u("Kategorija \"nema\" ne postoji."));
    }

    // A service whose stored category id has blanks around it belongs to that category: it
    // saves (with the category as the sheet passes it), is renamed and is deleted with it.
    void blanksAroundAStoredCategoryId() {
        seedList(
            {{"categories", QVariantMap{{"kosa", QVariantMap{{"name", "Kosa"},
                                                             {"nameLocalized", QVariantMap{{"sr-Latn", "Kosa"}}}}}}},
             {"services",
              QVariantMap{{"s1", QVariantMap{{"name", "S1"},
                                             {"nameLocalized", QVariantMap{{"sr-Latn", "S1"}}},
                                             {"categoryId", " kosa "},
                                             {"categoryName", "Kosa"},
                                             {"position", 2}}},
                          {"s2", QVariantMap{{"name", "S2"}, {"categoryId", "kosa  "}, {"categoryName", "Kosa"}}}}}});
        ServicesController &c = open();
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().services.size() == 2; }));
        // Both services are found under "kosa", although one is stored with " kosa " and the other
        // with "kosa  ".
        QCOMPARE(c.servicesForCategory(QString("kosa")).size(), 2);
        ServiceUpdate priced;
        // The id goes in with the same blanks as it is stored, so the lookup of the category has
        // to trim it.
        priced.categoryId = QString(" kosa ");
        priced.price = 12.0;
        await(c.updateService("s1", false, {}, priced));
        const QVariantMap s1 = at(fieldsOf(*m_cloud, kList), "services.s1");
        // Saving the service also tidies the stored id to "kosa".
        QCOMPARE(s1.value("categoryId").toString(), QString("kosa"));
        QCOMPARE(s1.value("position"), QVariant(qint64(2)));  // the same category: its place stays
        await(c.updateCategoryName("kosa", "Frizura"));
        // "s2" has not been saved since seeding, so its id still had the trailing blanks when the
        // rename looked for the category's services.
        QCOMPARE(at(fieldsOf(*m_cloud, kList), "services.s2").value("categoryName").toString(), QString("Frizura"));
        QVERIFY(settled([](const ServicesController &c) {
            return c.listDoc().services.value("s2").categoryName == QString("Frizura");
        }));
        // The id passed to the delete is trimmed too. Both services must go with the category, and
        // none may stay behind pointing to a category that no longer exists.
        await(c.deleteCategory(" kosa"));
        QVERIFY(fieldsOf(*m_cloud, kList).value("categories").toMap().isEmpty());
        QVERIFY(fieldsOf(*m_cloud, kList).value("services").toMap().isEmpty());
    }

    // A new service goes in one batch with its translations and its template: when that write
    // fails nothing stays behind, and the next try gets the same id, not one with "-2".
    void aFailedAddLeavesNothingBehind() {
        // The category exists beforehand, so the failure further down comes from the write and not
        // from a refused category.
        seedList({{"categories", QVariantMap{{"noge", QVariantMap{{"name", "Noge"}}}}}});
        ServicesController &c = open();
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().categories.contains("noge"); }));
        ServiceResourceField field;
        field.id = "boja";
        field.label = "Boja";
        field.type = "text";
        NewServiceValues values;
        values.categoryId = "noge";
        values.name = "Pedikir";
        values.templateFields = {field};
        NewServiceValues tooLarge = values;
        // 11 * 1024 * 1024 characters come to 11 MiB in the template alone. The list and
        // translations parts of the same batch are small and would succeed by themselves, so this
        // shows whether the three are really written together.
        tooLarge.templateFields[0].label = QString(11 * 1024 * 1024, QLatin1Char('x'));  // beyond one request
        // Any failure will do here; the message is left open because it does not come from the
        // form's own rules.
        QVERIFY(failureOf(c.addService(tooLarge)) != QString("ok"));
        QVERIFY(!fieldsOf(*m_cloud, kList).value("services").toMap().contains("pedikir"));
        QVERIFY(!fieldsOf(*m_cloud, kTranslations).value("services").toMap().contains("pedikir"));
        // The id is free because the failed try left no service behind. A leftover entry would
        // have made this "pedikir-2".
        QCOMPARE(await(c.addService(values)), QString("pedikir"));
        QCOMPARE(at(fieldsOf(*m_cloud, kInventory), "templates.pedikir").value("fields").toList().size(), 1);
        // The translations entry is there after the successful try, which gives the earlier check
        // for its absence its meaning.
        QVERIFY(fieldsOf(*m_cloud, kTranslations).value("services").toMap().contains("pedikir"));
    }

    void templatesSaveAndAnEmptyOneDeletes() {
        ServicesController &c = open();
        ServiceResourceField list;
        list.id = "boja";
        list.label = "Boja";
        list.type = "select";
        list.options = {{"o1", "Crna"}, {"o2", "Smeđa"}};
        ServiceResourceField text;
        text.id = "napomena";
        text.label = "Napomena";
        // The service "farbanje" is not in the list: a template is stored under the service's id
        // without needing the service to be there.
        await(c.saveTemplateForService({list, text}, "farbanje", "Farbanje"));
        QVariantMap inv = fieldsOf(*m_cloud, kInventory);
        const QVariantList fields = at(inv, "templates.farbanje").value("fields").toList();
        QCOMPARE(fields.size(), 2);
        // The select field keeps both options. The text field has none, so its options read as an
        // empty list.
        QCOMPARE(fields[0].toMap().value("options").toList().size(), 2);
        QCOMPARE(fields[1].toMap().value("options").toList(), QVariantList());
        QVERIFY(settled([](const ServicesController &c) { return c.templateForService("farbanje").has_value(); }));
        const QVariant stamped = inv.value("updatedAt");
        // The next stamp can only differ once the clock has moved on.
        QVERIFY(waitFor([&] { return QDateTime::currentDateTimeUtc() > stamped.toDateTime(); }));
        // Saving no fields deletes the template's entry instead of storing one without fields.
        await(c.saveTemplateForService({}, "farbanje", "Farbanje"));
        inv = fieldsOf(*m_cloud, kInventory);
        QVERIFY(!inv.value("templates").toMap().contains("farbanje"));
        // Deleting moves the document's stamp on as well, just like saving does.
        QVERIFY(inv.value("updatedAt") != stamped);
        // Also without a template there.
        await(c.saveTemplateForService({}, "nista", "Nista"));
        // "nista" had no template, so nothing could be removed, yet the stamp still changes.
        QVERIFY(fieldsOf(*m_cloud, kInventory).value("updatedAt") != inv.value("updatedAt"));
    }

    // The sheet's delete takes the service first: a refused delete leaves the template.
    void serviceDeleteThenItsTemplate() {
        seedList({{"services", QVariantMap{{"s1", QVariantMap{{"name", "S1"}}}}}});
        // "gone" has a template but no service in the list, so its delete must be refused while
        // there is something that could be lost.
        m_cloud->seed(kInventory, {{"templates", QVariantMap{{"s1", QVariantMap{{"serviceName", "S1"}}},
                                                             {"gone", QVariantMap{{"serviceName", "Gone"}}}}}});
        ServicesController &c = open();
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().services.contains("s1"); }));
        QCOMPARE(failureOf(c.deleteServiceWithTemplate("gone")), u("Usluga \"gone\" ne postoji."));
        // If the template were removed before the service was checked, it would be missing here in
        // spite of the error.
        QVERIFY(fieldsOf(*m_cloud, kInventory).value("templates").toMap().contains("gone"));
        await(c.deleteServiceWithTemplate("s1"));
        QVERIFY(!fieldsOf(*m_cloud, kList).value("services").toMap().contains("s1"));
        // A successful delete removes the template of its own service and leaves the others.
        QCOMPARE(fieldsOf(*m_cloud, kInventory).value("templates").toMap().keys(), QStringList({"gone"}));
    }

    void creationKeepsADocumentMadeMeanwhile() {
        // Counts how often the hook runs, which is once for each attempt at the creation.
        int reads = 0;
        auto createMeanwhile = [&] {
            // On the first call the hook creates the document behind the back of the running
            // attempt, as another device might. Later calls just count, so the second attempt can
            // finish.
            if (reads++ == 0) m_cloud->seed(kList, {{"categories", QVariantMap{{"x", QVariantMap{{"name", "X"}}}}}});
        };
        docs::Firestore &fs = m_ctx->context().firestore();
        const docs::DocumentReference ref = fs.doc(kList);
        const QVariantMap initial{{"version", 1}, {"categories", QVariantMap()}, {"services", QVariantMap()}};
        // The hook is passed in so that the other write falls between the read and the write of
        // the creation. Without it, that moment could not be hit reliably.
        await(ServicesRepository::ensureDocumentExists(fs, ref, initial, createMeanwhile));
        QCOMPARE(reads, 2);  // the first attempt met the new document and read again
        const QVariantMap list = fieldsOf(*m_cloud, kList);
        QCOMPARE(at(list, "categories.x").value("name").toString(), QString("X"));
        // The initial fields are not merged into the document found: it has no "version", so it is
        // still exactly what the other writer made.
        QVERIFY(!list.contains("version"));
    }

    // ---- the streams ----

    void errorStaysAfterLaterSnapshots() {
        seedList({{"services", QVariantMap{{"s1", QVariantMap{{"name", 12}}}}}});  // a name that is no text
        ServicesController &c = open();
        // open() returned, so a first load that fails still ends the loading state; the error is
        // what tells it apart from success.
        QVERIFY(c.error().has_value());
        seedList({{"services", QVariantMap{{"s1", QVariantMap{{"name", "S1"}}}}}});
        QVERIFY(settled([](const ServicesController &c) { return c.listDoc().services.contains("s1"); }));
        // The corrected list is shown and the error is still set. A good snapshot updates the data
        // without clearing the error.
        QVERIFY(c.error().has_value());
        // The health card: a title without questions is no template. Its stream's snapshots come
        // in order, so once the card that follows is shown, the first was read as none.
        QStringList templates;
        // Records the title on each change while a template is present. A title may be recorded
        // more than once, so the check below looks at the first entry.
        connect(&c, &ServicesController::changed, this, [&] {
            if (c.healthCardTemplate()) templates << c.healthCardTemplate()->title;
        });
        m_cloud->seed(kHealthCard, {{"title", "Karton"}, {"questions", QVariantList()}});
        m_cloud->seed(kHealthCard, {{"title", "Karton 2"},
                                    {"questions", QVariantList{QVariantMap{{"id", "q1"}, {"text", "Alergije?"}}}}});
        QVERIFY(settled([](const ServicesController &c) { return c.healthCardTemplate().has_value(); }));
        // Had the card without questions been taken for a template, "Karton" would stand first in
        // the list.
        QCOMPARE(templates.first(), QString("Karton 2"));
    }

    void disposeBeforeTheFirstSnapshotTellsNothing() {
        seedList({{"services", QVariantMap{{"s1", QVariantMap{{"name", "S1"}}}}}});
        // Made directly and not with open(), because open() waits for the first snapshot and this
        // test has to dispose before it arrives.
        ServicesController c(base::BusinessPath::fromParts(kCity, kBusiness), repository());
        QSignalSpy changed(&c, &ServicesController::changed);
        c.dispose();
        // Lets the pending work run to its end, so a signal sent after dispose() would be counted.
        // Checking at once would prove nothing.
        QVERIFY(settle(m_ctx->context().firestore(), &m_ctx->context().auth()));
        QCOMPARE(changed.count(), 0);
        // Loading stays on because nothing that arrives after dispose() may change the
        // controller's state.
        QVERIFY(c.loading());
    }

    void aHeldBackReadNeverOverwritesALaterSnapshot() {
        seedList({{"services", QVariantMap{{"s1", QVariantMap{{"name", "Prva"}}}}}});
        ServicesRepository repo = repository();
        int calls = 0;
        // calls++ gives 0 on the first read, which then waits 400 ms; later reads get a delay of
        // 0. The second read could therefore overtake the first if nothing kept them in order.
        repo.setTranslationsReader(
            [&calls](docs::DocumentReference ref) { return readTranslations(std::move(ref), calls++ == 0 ? 400 : 0); });
        // Made without open(), which would wait until the delayed first read was over and leave
        // nothing to overtake.
        m_controller = std::make_unique<ServicesController>(base::BusinessPath::fromParts(kCity, kBusiness), repo);
        QStringList seen;
        connect(m_controller.get(), &ServicesController::changed, this, [&] {
            // Collects the name shown at each change, so the test sees the order of the states and
            // not just the last one.
            if (m_controller->listDoc().services.contains("s1")) seen << m_controller->listDoc().services["s1"].name;
        });
        // The second version may be written only after the first read has begun. Otherwise the
        // controller might meet "Druga" straight away and "Prva" would not appear.
        QVERIFY(waitFor([&] { return calls == 1; }));
        seedList({{"services", QVariantMap{{"s1", QVariantMap{{"name", "Druga"}}}}}});
        QVERIFY(waitFor([&] { return seen.contains("Druga"); }));
        // Runs the events still queued, so a late "Prva" written over "Druga" would show up in the
        // list before it is compared.
        QVERIFY(processQueued());
        // The slow first snapshot is shown before the quick second one and just once: snapshots
        // are handled in the order they arrived, not in the order their reads finish.
        QCOMPARE(seen, QStringList({"Prva", "Druga"}));
        QCOMPARE(m_controller->listDoc().services["s1"].name, QString("Druga"));
    }
};

// As in the form rules test, the .moc file has to follow the class, because a class with Q_OBJECT
// in a .cpp file gets its meta-object code from there.
ZD_REGISTER_TEST(TestServicesCatalog)
#include "shared/base/business_path.h"
#include "tst_services_catalog.moc"
