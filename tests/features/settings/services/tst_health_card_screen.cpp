// The health-card settings screen over the real backend: switching health cards on only through
// the terms (one batch of settings and record), off without asking, editing and clearing the
// questionnaire, what someone without the right is told, and the pictures.

#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/services/health_card_settings_screen.h"
#include "features/settings/services/services_controller.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

using namespace settings;
using namespace testsupport;

namespace {

// Drives the real screen with clicks and typing, and checks each action twice: in the widgets and
// in the stored documents. A test seeds documents, calls open(), which builds the controller and
// the screen, and then waits for conditions, because loads and writes come back through the event
// loop. When something must not have happened, settled() is called first so that a late write
// would already be visible. Role, language and theme are shared by the whole class, so cleanup()
// puts them back after each test.
const QString kCardList = kAlpha + "/services/list";
const QString kHealthCard = kAlpha + "/services/healthCard";
const QString kSettings = kAlpha + "/health_card_settings/config";

// Returns whole documents and not just their fields, because init() needs the paths to remove
// them.
QList<docs::Document> acceptances(TestCloud &cloud) {
    docs::StructuredQuery q;
    q.parent = kAlpha;
    q.collectionId = QStringLiteral("health_card_acceptances");
    return cloud.store().query(cloud::Caller::system(), q);
}

// A missing document reads as an empty map. This lets waitFor() poll a value before the document
// exists: the lookup gives an invalid QVariant and the polling goes on.
QVariantMap stored(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}

QString labelText(const QString &name, QWidget *root) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QString("<none>");
}

// A click on a widget in a scrolled list: scrolled into view first.
bool tapCard(QWidget *w) {
    // A null widget gives false, so a failed lookup passed straight in ends in a failed QVERIFY
    // and not in a crash.
    if (!w) return false;
    // Walks up through all ancestors because scroll areas can be nested. Events are processed
    // after each step so that the new position is in effect before the next outer area or the
    // click uses it.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            area->ensureWidgetVisible(w, 20, 20);
            QCoreApplication::processEvents();
        }
    }
    return click(w);
}

// An empty result means that no message is showing. The tests use this both to wait for a message
// and to check that none came.
QString snackText(QWidget *w) {
    auto *bar = platform::Snackbar::current(w);
    return bar ? bar->text() : QString();
}

// One question of each kind the screen tells apart: q1 is a single choice with translations and an
// answer that asks for details, q2 is free text, and q3 allows several answers. None of the
// answers has a price or duration, and the ids do not begin with "q_", which the editing test
// relies on to find a new question.
QVariantMap seededCard() {
    return {
        {"title", "Zdravstveni karton"},
        {"questions",
         QVariantList{
             QVariantMap{{"id", "q1"},
                         {"text", "Imate li alergije?"},
                         {"textLocalized",
                          QVariantMap{{"en", "Do you have allergies?"}, {"sr-Latn", "Imate li alergije (sr)?"}}},
                         {"description", "Navedite lijekove i hranu."},
                         {"answers", QVariantList{QVariantMap{{"id", "yes"},
                                                              {"text", "DA"},
                                                              {"requiresDetails", true},
                                                              {"detailsPrompt", "Unesite detalje"}},
                                                  QVariantMap{{"id", "no"}, {"text", "NE"}}}}},
             QVariantMap{
                 {"id", "q2"}, {"text", "Koje lijekove uzimate?"}, {"inputType", "text"}, {"answers", QVariantList()}},
             QVariantMap{{"id", "q3"},
                         {"text", "Tretmani u zadnjih 6 mjeseci"},
                         {"allowMultiple", true},
                         {"answers", QVariantList{QVariantMap{{"id", "a1"}, {"text", "Farbanje"}},
                                                  QVariantMap{{"id", "a2"}, {"text", "Keratin"}}}}}}}};
}

}  // namespace

class TestHealthCardScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<TestContext> m_ctx;
    // The screen uses the context and the context uses the cloud. The three members are declared
    // in that order, so they are destroyed in reverse, with the screen first.
    std::unique_ptr<HealthCardSettingsScreen> m_screen;

    // Seeds, role, language and theme are set before this call when a test wants them in the first
    // display. The controller is handed over to the screen, so it lives as long as the screen does
    // and is reached through m_screen->controller().
    HealthCardSettingsScreen &open() {
        auto controller = std::make_unique<ServicesController>(base::BusinessPath::fromParts("banja_luka", "alpha"),
                                                               ServicesRepository(m_ctx->context().firestore()));
        m_screen = std::make_unique<HealthCardSettingsScreen>(m_ctx->context(), std::move(controller));
        // A fixed size gives the same layout and the same picture size on each run.
        m_screen->resize(900, 900);
        m_screen->show();
        waitFor([&] { return !m_screen->controller().loading(); });
        processQueued();  // the screen's refresh after the load
        return *m_screen;
    }
    // Once the last write has come back (the switch is held while one is under way).
    platform::Switch *theSwitch() {
        // Looks the switch up again on each poll instead of holding on to a pointer from before
        // the wait. A click on a switch that is still disabled would do nothing, so the tests go
        // through here before they click it.
        waitFor([&] {
            auto *s = findWidget<platform::Switch>("healthCardEnabledSwitch", m_screen.get());
            return s && s->isEnabled();
        });
        return findWidget<platform::Switch>("healthCardEnabledSwitch", m_screen.get());
    }
    // Whatever the last action started has come back and been shown.
    bool settled() { return settle(m_ctx->context().firestore(), &m_ctx->context().auth()); }
    // The rules read the owner record on every request: a new role counts at once.
    void setRole(const QString &role) {
        // Replaces the access list with one entry for the salon. It writes through the cloud, so
        // the signed-in session goes on as it is and just its rights change.
        m_cloud->seed("owners/" + kOwner,
                      {{"email", kOwner},
                       {"active", true},
                       {"accessLevels", QVariantList{accessEntry(kAlpha, role, "slots", "Salon Alfa")}}});
    }

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    // Unlike the other documents, the service list is reset to an empty one and not removed, so a
    // test can merge a key into it. Records of acceptance are queried for their paths, since their
    // ids are not known in advance.
    void init() {
        QList<docs::Write> writes{docs::WriteBuilder::remove(kHealthCard), docs::WriteBuilder::remove(kSettings),
                                  docs::WriteBuilder::set(kCardList, {{"version", 1}, {"services", QVariantMap()}})};
        for (const docs::Document &d : acceptances(*m_cloud)) writes << docs::WriteBuilder::remove(d.path);
        m_cloud->commit(writes);
    }
    // Runs after a failed test as well, when a dialog may still be open. Dialogs are dismissed and
    // the queued events processed while the screen still exists, and only then is it destroyed.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        processQueued();
        m_screen.reset();
        // The refusal test leaves the account as an employee. Without this the next test would be
        // refused when it tries to accept the terms.
        setRole("owner");
        m_ctx->context().setLocalizations(std::make_shared<l10n::AppLocalizationsBs>());
        core::applyAppTheme(false);
    }
    void cleanupTestCase() {
        // The context was constructed from the cloud, so it is released before it.
        m_ctx.reset();
        m_cloud.reset();
    }

    void switchingOnGoesThroughTheTerms() {
        // init() removed the settings document, so this is the state of a salon that has not
        // switched health cards on.
        open();
        QVERIFY(!theSwitch()->isChecked());
        QCOMPARE(labelText("healthCardSwitchSubtitle", m_screen.get()),
                 QString::fromUtf8("Prije uključivanja prihvatate obaveze salona."));
        QVERIFY(findWidget("healthCardComplianceNotice", m_screen.get()));
        QVERIFY(!findWidget("healthCardOnPart", m_screen.get()));

        // Cancelled terms leave no trace; a click beside the dialog does not close it.
        QVERIFY(click(theSwitch()));
        auto *overlay = waitForWidget<platform::ModalOverlay>("ownerTermsOverlay");
        QVERIFY(overlay);
        // The lookups start from the overlay, so a button with the same name in another dialog
        // could not be picked up.
        auto *accept = findWidget<QPushButton>("dialogAction_accept", overlay);
        auto *box = findWidget<QCheckBox>("ownerTermsAccept", overlay);
        QVERIFY(accept && box && !box->isChecked() && !accept->isEnabled());
        // The box is ticked and cleared again to show that the accept button follows it in both
        // directions and does not stay enabled after the first tick.
        QVERIFY(click(box));
        QVERIFY(accept->isEnabled());
        QVERIFY(click(box));
        QVERIFY(!accept->isEnabled());
        // The point (4, 4) lies in the corner of the overlay, beside the dialog. The queue is
        // processed afterwards, so a dialog that closes on such a click would be gone by the next
        // check.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(processQueued());
        QVERIFY(findWidget("ownerTermsOverlay"));
        QVERIFY(click("dialogAction_cancel", overlay));
        QVERIFY(waitFor([&] { return !findWidget("ownerTermsOverlay"); }));
        // Waits for outstanding work before checking that nothing was stored; otherwise a write
        // still on its way would be missed.
        QVERIFY(settled());
        QVERIFY(!theSwitch()->isChecked());
        QVERIFY(!m_cloud->read(kSettings));
        QVERIFY(acceptances(*m_cloud).isEmpty());

        // Accepting writes the settings and one record in the signed-in owner's name.
        const auto user = m_ctx->context().auth().currentUser();
        QVERIFY(user);
        QVERIFY(click(theSwitch()));
        overlay = waitForWidget<platform::ModalOverlay>("ownerTermsOverlay");
        QVERIFY(click("ownerTermsAccept", overlay));
        QVERIFY(click("dialogAction_accept", overlay));
        // The record and the settings are committed together, so once the record can be read the
        // settings can be read without another wait.
        QVERIFY(waitFor([&] { return acceptances(*m_cloud).size() == 1; }));
        QVariantMap settings = stored(*m_cloud, kSettings);
        // The time is set at commit and cannot be predicted. It is kept for the comparison with
        // the record and then removed, so that the remaining fields can be compared as one exact
        // map.
        const QVariant at = settings.value("acceptedAt");
        QVERIFY(at.canConvert<docs::Timestamp>() && settings.value("updatedAt").canConvert<docs::Timestamp>());
        settings.remove("acceptedAt");
        settings.remove("updatedAt");
        QCOMPARE(settings, (QVariantMap{{"enabled", true},
                                        {"ownerTermsVersion", "health-card-owner-v1"},
                                        {"acceptedByUid", user->uid},
                                        {"acceptedByEmail", kOwner},
                                        {"retentionDays", qint64(365)}}));
        QVariantMap record = acceptances(*m_cloud).first().fields;
        // take() compares and removes in one step: equal times show that both documents came from
        // the same commit, and the rest of the record can then be compared exactly.
        QCOMPARE(record.take("acceptedAt"), at);
        QCOMPARE(record, (QVariantMap{{"termsVersion", "health-card-owner-v1"},
                                      {"acceptedByUid", user->uid},
                                      {"acceptedByEmail", kOwner},
                                      {"retentionDays", qint64(365)}}));
        QVERIFY(waitFor([&] { return findWidget("healthCardOnPart", m_screen.get()) != nullptr; }));
        QVERIFY(theSwitch()->isChecked());
        QCOMPARE(labelText("healthCardSwitchSubtitle", m_screen.get()),
                 QString("Aktivan je samo za usluge koje ga koriste."));
        QVERIFY(!findWidget("healthCardComplianceNotice", m_screen.get()));
        // Switched on but without a questionnaire: the empty part is shown, the edit button offers
        // to add questions and there is nothing to delete.
        QVERIFY(findWidget("healthCardEmpty", m_screen.get()));
        QCOMPARE(findWidget<QPushButton>("healthCardEditButton", m_screen.get())->text(), QString("Dodaj pitanja"));
        QVERIFY(!findWidget<QPushButton>("healthCardDeleteButton", m_screen.get())->isEnabled());

        // Off without asking, the last acceptance kept; on again adds a second record.
        QVERIFY(click(theSwitch()));
        QVERIFY(waitFor([&] { return stored(*m_cloud, kSettings).value("enabled") == QVariant(false); }));
        // Checked after the stored value has changed, so the absence of the dialog means that
        // switching off went through without one.
        QVERIFY(!findWidget("ownerTermsOverlay"));
        QCOMPARE(stored(*m_cloud, kSettings).value("acceptedByEmail").toString(), kOwner);
        QVERIFY(waitFor([&] { return findWidget("healthCardComplianceNotice", m_screen.get()) != nullptr; }));
        // An earlier acceptance does not shorten the way: the terms are shown again and need a new
        // tick.
        QVERIFY(click(theSwitch()));
        overlay = waitForWidget<platform::ModalOverlay>("ownerTermsOverlay");
        QVERIFY(click("ownerTermsAccept", overlay));
        QVERIFY(click("dialogAction_accept", overlay));
        QVERIFY(waitFor([&] { return acceptances(*m_cloud).size() == 2; }));
        // The settings hold the latest acceptance and their time moves on, while the separate
        // records add up to two.
        QVERIFY(stored(*m_cloud, kSettings).value("acceptedAt") != at);
    }

    void editingAndClearingTheQuestionnaire() {
        m_cloud->seed(kSettings, {{"enabled", true}});
        m_cloud->seed(kHealthCard, seededCard());
        // Puts an older copy of the questionnaire into the list. Without it the later check that
        // saving removes the key would pass without proving anything.
        m_cloud->commit({docs::WriteBuilder::merge(kCardList, {{"healthCard", QVariantMap{{"title", "stari"}}}})});
        open();
        // The widget names count from 0 and the visible numbers from 1, so healthCardQuestion_0
        // shows "1. Imate li alergije?" and index 2 is the third and last seeded question.
        QVERIFY(waitForWidget("healthCardQuestion_2", m_screen.get()));
        QCOMPARE(labelText("healthCardQuestionTitle", findWidget("healthCardQuestion_0", m_screen.get())),
                 QString("1. Imate li alergije?"));
        // The kind is worked out from two stored fields: q1 has neither and shows a single answer,
        // q2 has inputType "text", and q3 has allowMultiple.
        QCOMPARE(labelText("healthCardQuestionKind", findWidget("healthCardQuestion_0", m_screen.get())),
                 QString("Jedan odgovor"));
        QCOMPARE(labelText("healthCardQuestionKind", findWidget("healthCardQuestion_1", m_screen.get())),
                 QString("Tekstualni unos"));
        QCOMPARE(labelText("healthCardQuestionKind", findWidget("healthCardQuestion_2", m_screen.get())),
                 QString::fromUtf8("Više odgovora"));
        QCOMPARE(labelText("healthCardQuestionDescription", findWidget("healthCardQuestion_0", m_screen.get())),
                 QString("Navedite lijekove i hranu."));
        QCOMPARE(findWidget<QPushButton>("healthCardEditButton", m_screen.get())->text(), QString("Uredi pitanja"));
        QVERIFY(findWidget<QPushButton>("healthCardDeleteButton", m_screen.get())->isEnabled());

        // The editor offers text questions and no price or duration; a new question comes with DA / NE.
        QVERIFY(click("healthCardEditButton", m_screen.get()));
        // Saving closes the editor, which may delete it. QPointer turns null in that case, and the
        // polling below tests it before each use.
        QPointer<QWidget> editor = waitForWidget("questionnaireOverlay");
        QVERIFY(editor);
        QVERIFY(findWidget("questionType", editor));
        QVERIFY(!findWidget("answerExtraPrice", editor) && !findWidget("answerExtraMinutes", editor));
        QVERIFY(tapCard(findWidget("addQuestion", editor)));
        QWidget *fresh = nullptr;
        // The new question has a generated id that starts with "q_". The seeded ids q1 to q3 do
        // not match that prefix, so a visible match must be the one just added.
        QVERIFY(waitFor([&] {
            if (!editor) return false;
            for (QWidget *w : editor->findChildren<QWidget *>()) {
                const QString id = w->property("questionId").toString();
                if (id.startsWith("q_") && w->isVisible()) fresh = w;
            }
            return fresh != nullptr;
        }));
        QVERIFY(findWidget("answerRow:yes", fresh) && findWidget("answerRow:no", fresh));
        // The field is scrolled into view and clicked first, so that it has the focus when the
        // text is typed.
        QVERIFY(tapCard(findWidget<QLineEdit>("questionText", fresh)));
        QVERIFY(typeText(findWidget<QLineEdit>("questionText", fresh), "  Da li ste trudni? "));
        QVERIFY(click("dialogAction_save", editor));
        // Three seeded questions and the new one make four. The new one is added at the end, so it
        // is found at index 3.
        QVERIFY(waitFor([&] { return stored(*m_cloud, kHealthCard).value("questions").toList().size() == 4; }));
        const QVariantList questions = stored(*m_cloud, kHealthCard).value("questions").toList();
        const QVariantMap added = questions[3].toMap();
        // The text was typed with spaces on both sides and is stored trimmed.
        QCOMPARE(added.value("text").toString(), QString("Da li ste trudni?"));
        QCOMPARE(added.value("answers").toList().size(), 2);
        // The text question went through the editor unchanged and must still have its empty answer
        // list.
        QCOMPARE(questions[1].toMap().value("answers").toList(), QVariantList());
        for (const QVariant &q : questions)
            for (const QVariant &a : q.toMap().value("answers").toList())
                QVERIFY(!a.toMap().contains("extraDurationMin") && !a.toMap().contains("extraPrice"));
        // The message appears once the save has finished, so the list can be checked right after
        // it without waiting.
        QVERIFY(
            waitFor([&] { return snackText(m_screen.get()) == QString::fromUtf8("Zdravstveni karton je sačuvan."); }));
        QVERIFY(!stored(*m_cloud, kCardList).contains("healthCard"));  // the last of the three writes
        QVERIFY(waitForWidget("healthCardQuestion_3", m_screen.get()));

        // Clearing asks first; "Odustani" keeps everything.
        platform::Snackbar::clear(m_screen.get());
        QVERIFY(click("healthCardDeleteButton", m_screen.get()));
        QVERIFY(waitForWidget("dialogAction_cancel"));
        QVERIFY(click("dialogAction_cancel"));
        // Gives a mistaken removal the time to arrive before the document is checked.
        QVERIFY(settled());
        QVERIFY(m_cloud->read(kHealthCard));
        QVERIFY(click("healthCardDeleteButton", m_screen.get()));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(waitFor([&] { return !m_cloud->read(kHealthCard); }));
        QVERIFY(waitForWidget("healthCardEmpty", m_screen.get()));
        QVERIFY(!findWidget<QPushButton>("healthCardDeleteButton", m_screen.get())->isEnabled());
        // The message from the save was taken away before this part, so an empty text means that
        // clearing itself reported nothing.
        QVERIFY(snackText(m_screen.get()).isEmpty());
        QCOMPARE(stored(*m_cloud, kSettings).value("enabled"), QVariant(true));  // the switch is another matter
    }

    void previewFollowsTheLanguage_data() {
        // The seeded question has texts for "en" and "sr-Latn" but none for "bs", so the first row
        // expects its plain text. The caption comes from the app's own translations and not from
        // the stored questionnaire.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("bs") << "bs"
                            << "1. Imate li alergije?"
                            << "Usluge i cjenovnik";
        QTest::newRow("en") << "en"
                            << "1. Do you have allergies?"
                            << "Services and pricing";
        QTest::newRow("sr-Latn") << "sr-Latn"
                                 << "1. Imate li alergije (sr)?"
                                 << "Usluge i cjenovnik";
    }
    void previewFollowsTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        std::shared_ptr<const l10n::AppLocalizations> l10n;
        if (language == "en") l10n = std::make_shared<l10n::AppLocalizationsEn>();
        else if (language == "sr-Latn") l10n = std::make_shared<l10n::AppLocalizationsSrLatn>();
        else l10n = std::make_shared<l10n::AppLocalizationsBs>();
        // Set before open(), so that the screen is built with this language from the start.
        m_ctx->context().setLocalizations(l10n);
        m_cloud->seed(kSettings, {{"enabled", true}});
        m_cloud->seed(kHealthCard, seededCard());
        open();
        QVERIFY(waitForWidget("healthCardQuestion_0", m_screen.get()));
        QCOMPARE(labelText("healthCardQuestionTitle", findWidget("healthCardQuestion_0", m_screen.get())), title);
        QCOMPARE(labelText("healthCardServicesCaption", m_screen.get()), caption);
        // The same text is expected in all three rows, English included, so this line does not
        // follow the language.
        QCOMPARE(labelText("healthCardSwitchSubtitle", m_screen.get()),
                 QString("Aktivan je samo za usluge koje ga koriste."));
    }

    // Someone whose role may not switch health cards is told so; nothing stored changes.
    void aRefusedChangeSaysSoAndLosesNothing() {
        // An earlier acceptor is stored so that the later comparison with this state would also
        // notice if a refused attempt had replaced it.
        m_cloud->seed(kSettings, {{"enabled", false}, {"acceptedByEmail", "prije@salon.ba"}});
        m_cloud->seed(kHealthCard, seededCard());
        setRole("employee");
        open();
        // Read back from the cloud and not written out again, so the comparison afterwards covers
        // every stored field.
        const QVariantMap before = stored(*m_cloud, kSettings);
        QVERIFY(click(theSwitch()));
        auto *overlay = waitForWidget<platform::ModalOverlay>("ownerTermsOverlay");
        QVERIFY(click("ownerTermsAccept", overlay));
        QVERIFY(click("dialogAction_accept", overlay));
        // The refusal comes from the backend after the dialog was accepted. An employee can open
        // the terms and accept them, and learns of the missing right through this message.
        QVERIFY(waitFor([&] { return !snackText(m_screen.get()).isEmpty(); }));
        QCOMPARE(snackText(m_screen.get()),
                 QString::fromUtf8("Greška: Nemate ovlaštenje za ovu promjenu zdravstvenog kartona."));
        QVERIFY(settled());
        QCOMPARE(stored(*m_cloud, kSettings), before);
        QVERIFY(acceptances(*m_cloud).isEmpty());
        // The switch was clicked, so it has to go back to the stored state after the refusal.
        // Going through theSwitch() also waits until it can be used again.
        QVERIFY(waitFor([&] { return !theSwitch()->isChecked(); }));
        QVERIFY(findWidget("healthCardComplianceNotice", m_screen.get()));

        // Nor may the questionnaire be cleared: it stays, stored and shown.
        setRole("owner");
        // The delete button belongs to the part shown when health cards are on, so they are
        // switched on from outside, and the open screen picks this up by itself. The role is taken
        // away again once the button is there.
        m_cloud->seed(kSettings, {{"enabled", true}});
        QVERIFY(waitForWidget("healthCardDeleteButton", m_screen.get()));
        setRole("employee");
        platform::Snackbar::clear(m_screen.get());
        QVERIFY(click("healthCardDeleteButton", m_screen.get()));
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        QVERIFY(waitFor([&] { return !snackText(m_screen.get()).isEmpty(); }));
        // Just the beginning is compared, so the test does not fix the wording of this second
        // refusal.
        QVERIFY(snackText(m_screen.get()).startsWith(QString::fromUtf8("Greška: ")));
        QVERIFY(settled());
        QCOMPARE(stored(*m_cloud, kHealthCard).value("questions").toList().size(), 3);
        // The questionnaire must still be on the screen as well as in the store: a refused removal
        // may not leave the display empty.
        QVERIFY(waitForWidget("healthCardQuestion_2", m_screen.get()));
    }

    // The rows have to supply the bool column "dark", which is fetched below by that name.
    void pictures_data() { addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        // The theme is applied before the screen is built. cleanup() returns to the light one, so
        // a dark row does not affect the tests after it.
        core::applyAppTheme(dark);
        m_cloud->seed(kSettings, {{"enabled", true}});
        m_cloud->seed(kHealthCard, seededCard());
        open();
        QVERIFY(waitForWidget("healthCardQuestion_2", m_screen.get()));
        // The ending keeps the pictures of the two themes apart, since both rows save under the
        // same base names.
        const QString look = dark ? "_dark" : "_light";
        QVERIFY(!savePicture(m_screen.get(), "health_card_settings_screen" + look).isEmpty());
        // Changes the stored value while the screen is open, so the second picture also depends on
        // the screen following the settings without being reopened.
        m_cloud->seed(kSettings, {{"enabled", false}});
        QVERIFY(waitForWidget("healthCardComplianceNotice", m_screen.get()));
        QVERIFY(!savePicture(m_screen.get(), "health_card_settings_screen_off" + look).isEmpty());
        QVERIFY(click(theSwitch()));
        auto *overlay = waitForWidget<platform::ModalOverlay>("ownerTermsOverlay");
        QVERIFY(overlay);
        // The box is ticked so that the picture shows the dialog with its accept button enabled.
        // Nothing is accepted; cleanup() dismisses the dialog.
        QVERIFY(click("ownerTermsAccept", overlay));
        QVERIFY(processQueued());
        QVERIFY(!savePicture(m_screen.get(), "health_card_owner_terms_dialog" + look).isEmpty());
    }
};

// As Q_OBJECT is used in a .cpp file, the generated moc code is included below, after the full
// definition of the class.
ZD_REGISTER_TEST(TestHealthCardScreen)
#include "shared/base/business_path.h"
#include "tst_health_card_screen.moc"
