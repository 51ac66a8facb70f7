// The health card's logic: the questionnaire's stored form and its cleaning as tables, saving
// and clearing it on the real backend, and switching health cards on and off with the record of
// each acceptance (one batch, refused whole for someone without the right).

#include "core/app_context.h"
#include "features/settings/services/health_card_settings.h"
#include "features/settings/services/health_card_template.h"
#include "features/settings/services/services_controller.h"
#include "features/settings/services/services_repository.h"
#include "platform/auth/auth_client.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

using namespace settings;
using namespace testsupport;

namespace {

// Runs the health card model, repository and controller without a screen, first as plain maps and
// then against a test cloud that applies the access rules. Several tests compare whole key sets,
// so an extra or missing key fails them just as a wrong value does. The backend tests write
// through a signed-in client and check the result through the cloud object instead of that client.
// One cloud and one owner session serve the whole class, and init() removes what earlier tests
// stored, so a test seeds what it needs itself.
const QString kCardList = kAlpha + "/services/list";
const QString kHealthCardDoc = kAlpha + "/services/healthCard";
const QString kSettings = kAlpha + "/health_card_settings/config";
const QString kAcceptances = kAlpha + "/health_card_acceptances";
const QString kEmployee = QStringLiteral("radnica@salon.ba");

ServiceQuestionAnswer answer(const QString &id, const QString &text) {
    ServiceQuestionAnswer a;
    a.id = id;
    a.text = text;
    return a;
}

// The input type defaults to a choice question, so a text question has to pass
// ServiceQuestion::kText. Fields not set here keep the model's defaults, and a test changes them
// on the returned copy.
ServiceQuestion question(const QString &id, const QString &text, const QList<ServiceQuestionAnswer> &answers,
                         const QString &inputType = ServiceQuestion::kChoice) {
    ServiceQuestion q;
    q.id = id;
    q.text = text;
    q.inputType = inputType;
    q.answers = answers;
    return q;
}

// Flattens a questionnaire into one string per question so that a failed comparison is easy to
// read. Question q1 "Trudnoća?" with answer a1 "DA" becomes "q1:Trudnoća?[a1=DA]"; without answers
// the brackets are dropped too, as in "q2:Lijekovi".
QStringList idsOf(const QList<ServiceQuestion> &questions) {
    QStringList out;
    for (const ServiceQuestion &q : questions) {
        QStringList answers;
        for (const ServiceQuestionAnswer &a : q.answers) answers << a.id + "=" + a.text;
        out << q.id + ":" + q.text + (answers.isEmpty() ? QString() : "[" + answers.join(',') + "]");
    }
    return out;
}

// The expected lists in the tests are written in alphabetical order, which this result has to
// match for QCOMPARE to succeed.
QStringList sortedKeys(const QVariantMap &m) {
    QStringList keys = m.keys();
    keys.sort();
    return keys;
}

// Asks the store directly as the system caller, so the result does not depend on who is signed in.
// It returns the fields without ids or paths, which is enough for counting; init() runs the same
// query itself because it needs the paths.
QVariantList acceptanceRecords(TestCloud &cloud) {
    QVariantList out;
    docs::StructuredQuery q;
    q.parent = kAlpha;
    q.collectionId = QStringLiteral("health_card_acceptances");
    for (const docs::Document &d : cloud.store().query(cloud::Caller::system(), q)) out << d.fields;
    return out;
}

}  // namespace

class TestHealthCardLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built on *m_cloud. It is declared after it, so it is also destroyed first if
    // cleanupTestCase() has not reset the two.
    std::unique_ptr<TestContext> m_ctx;

    HealthCardSettingsRepository settingsRepo() { return HealthCardSettingsRepository(m_ctx->context().firestore()); }

private slots:
    // Both accounts must exist before anyone signs in. They differ in the role of their access
    // entry for the same salon, and that difference is what the refusal test rests on. The shared
    // context stays signed in as the owner for the whole run.
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner")});
        addOwner(*m_cloud, kEmployee, {accessEntry(kAlpha, "employee")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    // Runs before each test and puts the salon back to having no service list, no questionnaire
    // and no settings. The records of acceptance get their ids when they are written, so their
    // paths have to be queried before they can be removed in the same commit.
    void init() {
        QList<docs::Write> writes{docs::WriteBuilder::remove(kCardList), docs::WriteBuilder::remove(kHealthCardDoc),
                                  docs::WriteBuilder::remove(kSettings)};
        docs::StructuredQuery q;
        q.parent = kAlpha;
        q.collectionId = QStringLiteral("health_card_acceptances");
        for (const docs::Document &d : m_cloud->store().query(cloud::Caller::system(), q))
            writes << docs::WriteBuilder::remove(d.path);
        m_cloud->commit(writes);
    }
    void cleanupTestCase() {
        // The context goes first because it was constructed from the cloud and must not outlive
        // it.
        m_ctx.reset();
        m_cloud.reset();
    }

    // ---- the questionnaire's stored form ----

    void storedQuestionForms_data() {
        QTest::addColumn<ServiceQuestion>("question");
        QTest::addColumn<QVariantMap>("stored");
        // The row sets a flag that has no meaning for free text. The expected map has no
        // allowMultiple key, so toMap() has to drop the flag instead of copying it.
        ServiceQuestion text = question("q1", "Lijekovi?", {}, ServiceQuestion::kText);
        text.allowMultiple = true;  // never stored for a text question
        QTest::newRow("text question keeps an empty answer list")
            << text
            << QVariantMap{{"id", "q1"}, {"text", "Lijekovi?"}, {"inputType", "text"}, {"answers", QVariantList()}};
        ServiceQuestionAnswer yes = answer("yes", "DA");
        yes.requiresDetails = true;
        yes.detailsPrompt = "Unesite detalje";
        // The two answers show both stored shapes: "yes" carries requiresDetails and its prompt,
        // while "no" is reduced to id and text because its other fields hold defaults.
        ServiceQuestion choice = question("q2", "Alergije?", {yes, answer("no", "NE")});
        choice.allowMultiple = true;
        // Visibility is stored when it is false. The text question above leaves it at its default,
        // and its expected map has no questionVisible key. In the same way inputType is written
        // for a text question and left out for a choice.
        choice.questionVisible = false;
        // toMap() trims the description, so the stored value is "Navedite sve". Reading back
        // therefore cannot give the spaces again, which the test allows for in its expected
        // question.
        choice.description = "  Navedite sve  ";
        choice.textLocalized = {{"en", "Allergies?"}};
        QTest::newRow("choice question, hidden, several answers")
            << choice
            << QVariantMap{{"id", "q2"},
                           {"text", "Alergije?"},
                           {"textLocalized", QVariantMap{{"en", "Allergies?"}}},
                           {"description", "Navedite sve"},
                           {"questionVisible", false},
                           {"allowMultiple", true},
                           {"answers", QVariantList{QVariantMap{{"id", "yes"},
                                                                {"text", "DA"},
                                                                {"requiresDetails", true},
                                                                {"detailsPrompt", "Unesite detalje"}},
                                                    QVariantMap{{"id", "no"}, {"text", "NE"}}}}};
    }
    void storedQuestionForms() {
        QFETCH(ServiceQuestion, question);
        QFETCH(QVariantMap, stored);
        HealthCardTemplate t;
        t.title = kHealthCardTitle;
        t.questions = {question};
        const QVariantMap map = t.toMap();
        // No localized title was set, so the key titleLocalized must be absent and exactly two
        // keys remain.
        QCOMPARE(sortedKeys(map), (QStringList{"questions", "title"}));
        QCOMPARE(map.value("title").toString(), kHealthCardTitle);
        QCOMPARE(map.value("questions").toList().value(0).toMap(), stored);
        // What is stored reads back as the same questionnaire (a text question never allows several).
        ServiceQuestion expected = question;
        // The round trip is not an identity: writing trims the description and drops allowMultiple
        // for a text question. The same two changes are made to the expected copy, and every other
        // difference counts as an error.
        expected.description = expected.description.trimmed();
        if (expected.isTextQuestion()) expected.allowMultiple = false;
        QCOMPARE(HealthCardTemplate::fromMap(map).questions, QList<ServiceQuestion>{expected});
    }

    void emptyPartsAreLeftOut() {
        HealthCardTemplate t;
        t.title = kHealthCardTitle;
        // With no questions the map holds the title alone; an empty questions list or localized
        // title would show up here as an extra key.
        QCOMPARE(t.toMap(), (QVariantMap{{"title", kHealthCardTitle}}));
        t.titleLocalized = {{"sr-Cyrl", QString::fromUtf8("Здравствени картон")}};
        t.questions = {question("q1", "Da li pušite?", {answer("a", "DA")})};
        const HealthCardTemplate back = HealthCardTemplate::fromMap(t.toMap());
        QCOMPARE(back, t);
        QVERIFY(back.isEnabled());
    }

    void cleaningBeforeSaving_data() {
        QTest::addColumn<QList<ServiceQuestion>>("questions");
        QTest::addColumn<QStringList>("kept");
        // Trimming comes before the blank check: " DA " is kept as "DA", while "   " shrinks to
        // nothing and its answer is removed. The question itself stays because one answer is left.
        QTest::newRow("texts and answers trimmed, blank answers out")
            << QList<ServiceQuestion>{question("q1", "  Trudnoća? ", {answer("a1", " DA "), answer("a2", "   ")})}
            << QStringList{"q1:Trudnoća?[a1=DA]"};
        QTest::newRow("blank question out")
            << QList<ServiceQuestion>{question("q1", "   ", {answer("a1", "DA")}),
                                      question("q2", "Lijekovi", {}, ServiceQuestion::kText)}
            << QStringList{"q2:Lijekovi"};
        // The one answer is blank and goes first, which leaves a choice question with nothing to
        // choose, so the question goes as well. The emptiness that counts is the one after the
        // answers were cleaned.
        QTest::newRow("choice without an answer left out")
            << QList<ServiceQuestion>{question("q1", "Alergije?", {answer("a1", "  ")})} << QStringList{};
        // The counterpart of the row above: a text question needs no answers, so an empty list
        // must not remove it.
        QTest::newRow("text question without answers kept")
            << QList<ServiceQuestion>{question("q1", "Opišite", {}, ServiceQuestion::kText)}
            << QStringList{"q1:Opišite"};
    }
    void cleaningBeforeSaving() {
        QFETCH(QList<ServiceQuestion>, questions);
        QFETCH(QStringList, kept);
        // The cleaning is a static function over plain values, so this table needs neither a
        // controller nor the cloud.
        QCOMPARE(idsOf(ServicesController::cleanHealthCardQuestions(questions)), kept);
    }

    // ---- saving on the backend ----

    void savingStoresClearsAndTidiesTheList() {
        // The seeded list holds an embedded questionnaire under healthCard. Saving has to move
        // past that older place: the questionnaire goes to its own document and this key is
        // removed.
        m_cloud->seed(kCardList,
                      {{"version", 1}, {"healthCard", QVariantMap{{"title", "staro"}}}, {"services", QVariantMap()}});
        ServicesController c(base::BusinessPath::fromParts("banja_luka", "alpha"),
                             ServicesRepository(m_ctx->context().firestore()));
        // The controller loads when it is constructed. The save waits for that load so that it
        // starts from the seeded list.
        QVERIFY(waitFor([&] { return !c.loading(); }));
        // The input needs cleaning on purpose: the text of q1 has spaces around it and answer a2
        // is empty. The stored form should hold "Lijekovi" and a single answer for q2.
        const QList<ServiceQuestion> questions{question("q1", " Lijekovi ", {}, ServiceQuestion::kText),
                                               question("q2", "Alergije?", {answer("a1", "DA"), answer("a2", "")})};
        await(c.saveHealthCardTemplate(questions));
        const QVariantMap stored = m_cloud->read(kHealthCardDoc)->fields;
        // The controller adds titleLocalized and updatedAt to what the questions alone would give.
        QCOMPARE(sortedKeys(stored), (QStringList{"questions", "title", "titleLocalized", "updatedAt"}));
        QCOMPARE(stored.value("title").toString(), kHealthCardTitle);
        QCOMPARE(stored.value("titleLocalized").toMap().value("sr-Cyrl").toString(),
                 QString::fromUtf8("Здравствени картон"));
        // A real timestamp here shows that the placeholder for the time was resolved by the
        // backend at commit.
        QVERIFY(stored.value("updatedAt").canConvert<docs::Timestamp>());
        const QVariantList qs = stored.value("questions").toList();
        QCOMPARE(qs.size(), 2);
        QCOMPARE(qs[0].toMap().value("text").toString(), QString("Lijekovi"));
        QCOMPARE(qs[0].toMap().value("answers").toList(), QVariantList());
        QCOMPARE(qs[0].toMap().value("inputType").toString(), QString("text"));
        QCOMPARE(qs[1].toMap().value("answers").toList().size(), 1);
        QVERIFY(!qs[1].toMap().value("answers").toList()[0].toMap().contains("extraDurationMin"));
        // The list's own copy of the questionnaire is gone, the rest of the list stays.
        QVariantMap list = m_cloud->read(kCardList)->fields;
        QVERIFY(!list.contains("healthCard"));
        QVERIFY(list.contains("services"));
        // The controller's own view of the questionnaire may follow the finished save a little
        // later, so it is waited for before its value is used.
        QVERIFY(waitFor([&] { return c.healthCardTemplate().has_value(); }));
        QCOMPARE(c.healthCardTemplate()->questions.size(), 2);

        // The document is merged: a localized title no save writes any more stays.
        m_cloud->commit(
            {docs::WriteBuilder::merge(kHealthCardDoc, {{"titleLocalized", QVariantMap{{"xx", "stari"}}}})});
        await(c.saveHealthCardTemplate({question("q3", "Pušite li?", {answer("a", "DA")})}));
        QCOMPARE(m_cloud->read(kHealthCardDoc)->fields.value("titleLocalized").toMap().value("xx").toString(),
                 QString("stari"));
        QCOMPARE(m_cloud->read(kHealthCardDoc)->fields.value("questions").toList().size(), 1);

        // Nothing left after cleaning clears the questionnaire, and still tidies the list.
        m_cloud->commit({docs::WriteBuilder::merge(kCardList, {{"healthCard", true}})});
        // The only answer is blank, so cleaning leaves no question and the save becomes a removal
        // of the document. The key put into the list just before holds true instead of a map,
        // which shows that it is removed whatever its type.
        await(c.saveHealthCardTemplate({question("q1", "Alergije?", {answer("a1", "  ")})}));
        QVERIFY(!m_cloud->read(kHealthCardDoc));
        QVERIFY(!m_cloud->read(kCardList)->fields.contains("healthCard"));
        QVERIFY(waitFor([&] { return !c.healthCardTemplate().has_value(); }));
    }

    // init() has removed the list, so the save meets no document there. An empty questionnaire
    // still creates the list with its basic keys, and it does not leave an empty questionnaire
    // document behind.
    void savingCreatesAMissingList() {
        ServicesController c(base::BusinessPath::fromParts("banja_luka", "alpha"),
                             ServicesRepository(m_ctx->context().firestore()));
        QVERIFY(waitFor([&] { return !c.loading(); }));
        await(c.saveHealthCardTemplate({}));
        const auto list = m_cloud->read(kCardList);
        QVERIFY(list);
        QCOMPARE(sortedKeys(list->fields),
                 (QStringList{"categories", "equipment", "services", "updatedAt", "version"}));
        QVERIFY(!m_cloud->read(kHealthCardDoc));
    }

    // ---- switching on and off ----

    void acceptanceFieldsAreExact() {
        // Checks the maps before they are sent. The time fields are still sentinels at this point
        // and become timestamps when they are committed, as the next test shows on stored
        // documents.
        const HealthCardAcceptor who{"u1", "vlasnik@salon.ba"};
        const QVariantMap settings = HealthCardSettingsRepository::enabledSettingsFields(who);
        QCOMPARE(sortedKeys(settings), (QStringList{"acceptedAt", "acceptedByEmail", "acceptedByUid", "enabled",
                                                    "ownerTermsVersion", "retentionDays", "updatedAt"}));
        QCOMPARE(settings.value("enabled"), QVariant(true));
        QCOMPARE(settings.value("ownerTermsVersion").toString(), QString("health-card-owner-v1"));
        QCOMPARE(settings.value("acceptedByUid").toString(), QString("u1"));
        QCOMPARE(settings.value("acceptedByEmail").toString(), QString("vlasnik@salon.ba"));
        QCOMPARE(settings.value("retentionDays"), QVariant(qint64(365)));
        QVERIFY(docs::isSentinel(settings.value("acceptedAt")) && docs::isSentinel(settings.value("updatedAt")));
        const QVariantMap record = HealthCardSettingsRepository::acceptanceFields(who);
        QCOMPARE(sortedKeys(record),
                 (QStringList{"acceptedAt", "acceptedByEmail", "acceptedByUid", "retentionDays", "termsVersion"}));
        QCOMPARE(record.value("termsVersion").toString(), QString("health-card-owner-v1"));
        QCOMPARE(record.value("acceptedByUid").toString(), QString("u1"));
        QCOMPARE(record.value("retentionDays"), QVariant(qint64(365)));
        // Switching off names two keys and no acceptance field. Merged into the settings, it
        // therefore leaves the terms version and the acceptor of the last acceptance in place.
        QCOMPARE(sortedKeys(HealthCardSettingsRepository::disabledSettingsFields()),
                 (QStringList{"enabled", "updatedAt"}));
        // Nobody signed in: empty texts, not missing keys.
        QCOMPARE(HealthCardSettingsRepository::enabledSettingsFields({}).value("acceptedByUid"), QVariant(QString()));
    }

    void everyAcceptanceAddsARecordAndOffKeepsTheLast() {
        const auto user = m_ctx->context().auth().currentUser();
        QVERIFY(user);
        const HealthCardAcceptor who{user->uid, user->email};
        HealthCardSettingsRepository repo = settingsRepo();
        // Collects each state the listener reports. It is declared before the registration, so it
        // is destroyed after it, which matters because the callback holds a reference to it.
        QList<bool> seen;
        docs::ListenerRegistration watching =
            repo.watchSettings(base::BusinessPath::fromParts("banja_luka", "alpha"),
                               [&](const HealthCardSettingsDoc &d) { seen << d.enabled; }, {});
        // last() needs a non-empty list, so the first report has to arrive before the state is
        // looked at.
        QVERIFY(waitFor([&] { return !seen.isEmpty(); }));
        QCOMPARE(seen.last(), false);  // no document: off

        // The call returns the id of the new record, which is used below as the last part of its
        // path.
        const QString first =
            await(repo.acceptTermsAndEnable(base::BusinessPath::fromParts("banja_luka", "alpha"), who));
        QVariantMap settings = m_cloud->read(kSettings)->fields;
        QCOMPARE(sortedKeys(settings), sortedKeys(HealthCardSettingsRepository::enabledSettingsFields(who)));
        QCOMPARE(settings.value("acceptedByEmail").toString(), kOwner);
        QVERIFY(settings.value("acceptedAt").canConvert<docs::Timestamp>());
        QVariantMap record = m_cloud->read(kAcceptances + "/" + first)->fields;
        QCOMPARE(record.value("acceptedByUid").toString(), user->uid);
        QCOMPARE(record.value("acceptedAt"), settings.value("acceptedAt"));  // one commit, one time
        QVERIFY(waitFor([&] { return seen.last(); }));

        await(repo.disable(base::BusinessPath::fromParts("banja_luka", "alpha")));
        // The settings are read again after switching off, so the comparison with the second
        // acceptance further down uses the time of the first one as it was kept.
        settings = m_cloud->read(kSettings)->fields;
        QCOMPARE(settings.value("enabled"), QVariant(false));
        QCOMPARE(settings.value("ownerTermsVersion").toString(), QString("health-card-owner-v1"));
        QCOMPARE(settings.value("acceptedByEmail").toString(), kOwner);
        QVERIFY(waitFor([&] { return !seen.last(); }));

        const QString second =
            await(repo.acceptTermsAndEnable(base::BusinessPath::fromParts("banja_luka", "alpha"), who));
        QVERIFY(second != first);
        QCOMPARE(acceptanceRecords(*m_cloud).size(), 2);
        QVERIFY(m_cloud->read(kSettings)->fields.value("acceptedAt") != settings.value("acceptedAt"));

        // A stored value other than true is off.
        m_cloud->commit({docs::WriteBuilder::merge(kSettings, {{"enabled", "true"}})});
        QVERIFY(waitFor([&] { return !seen.last(); }));
    }

    void aRefusedAcceptanceWritesNeitherDocument() {
        // Uses a client of its own for the employee, so the shared context stays signed in as the
        // owner. The token has to be handed to the new client before the repository sends
        // anything.
        auto auth = signedInClient(m_cloud->baseUrl(), kEmployee, kPassword);
        auto db = m_cloud->newClient();
        db->setIdToken(await(auth->getIdToken()));
        const HealthCardAcceptor who{auth->currentUser()->uid, kEmployee};
        HealthCardSettingsRepository repo(*db);
        try {
            // A refusal arrives as an exception from await(). Reaching the line after it means
            // that the write went through, and QFAIL then ends the test.
            await(repo.acceptTermsAndEnable(base::BusinessPath::fromParts("banja_luka", "alpha"), who));
            QFAIL("an employee switched health cards on");
        } catch (const docs::DocsError &e) {
            QCOMPARE(e.code(), QString("permission-denied"));
        }
        // Both places are checked because the two writes belong to one batch: a settings document
        // or a record on its own would mean that half of it was applied.
        QVERIFY(!m_cloud->read(kSettings));
        QVERIFY(acceptanceRecords(*m_cloud).isEmpty());
        // Switching off is refused too, and the refused merge must not create the settings
        // document that was missing before.
        try {
            await(repo.disable(base::BusinessPath::fromParts("banja_luka", "alpha")));
            QFAIL("an employee switched health cards off");
        } catch (const docs::DocsError &e) {
            QCOMPARE(e.code(), QString("permission-denied"));
        }
        QVERIFY(!m_cloud->read(kSettings));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// after the class, at the end of this file.
ZD_REGISTER_TEST(TestHealthCardLogic)
#include "shared/base/business_path.h"
#include "tst_health_card_logic.moc"
