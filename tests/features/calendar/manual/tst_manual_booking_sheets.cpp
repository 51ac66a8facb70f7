// The manual booking's sheets on the real backend: the manual reservation sheet with its tabs,
// questionnaire and duration dialogs, the block reason sheet and the generated times sheet,
// driven like an owner would, with their pictures in both looks.

#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/manual/block_reason_sheet.h"
#include "features/calendar/manual/manual_generated_times_sheet.h"
#include "features/calendar/manual/manual_reserve_sheet.h"
#include "l10n/app_localizations.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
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
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <memory>

using namespace testsupport;
using namespace calendar;

namespace {

// The paths of the catalog and the index repeat the city and business id as text. openSheet builds
// its path from kCity and kBiz, so all of them must change together.
const QString kCity = "business_sarajevo";
const QString kBiz = "b1";
const QString kList = "business_sarajevo/b1/services/list";
const QString kIndex = "business_sarajevo/b1/meta/clients_index";

// A bare int would give a variant of type int. This keeps whole numbers 64 bits wide, while
// answer() passes its price as a double, so the catalog holds both kinds of number.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }

QVariantMap answer(const QString &id, const QString &text, qint64 minutes, double price) {
    return {{"id", id}, {"text", text}, {"extraDurationMin", i64(minutes)}, {"extraPrice", price}};
}

// The flag multiple decides whether a step takes one answer or several; in the catalog below only
// q2 allows several.
QVariantMap question(const QString &id, const QString &text, bool multiple, const QVariantList &answers) {
    return {{"id", id}, {"text", text}, {"allowMultiple", multiple}, {"answers", answers}};
}

// The demo salon's catalog: a plain service, one with a questionnaire of three steps and one
// that takes two employees.
QVariantMap salonCatalog() {
    // The tests compare texts computed from these numbers, so a change here must be carried into
    // them. For example s1 shows "30 min • 25.00 KM", and s2 with answers a2, b2 and c1 comes to
    // 110 minutes and 68 KM. The s1 price is a whole number while the answers use doubles, and s3
    // has no category.
    return {
        {"services",
         QVariantMap{
             {"s1", QVariantMap{{"name", QString::fromUtf8("Šišanje")},
                                {"categoryName", "Kosa"},
                                {"durationMin", i64(30)},
                                {"price", i64(25)}}},
             {"s2", QVariantMap{{"name", "Farbanje"},
                                {"categoryName", "Kosa"},
                                {"durationMin", i64(90)},
                                {"price", i64(60)},
                                {"questionnaire",
                                 QVariantList{question("q1", QString::fromUtf8("Dužina kose?"), false,
                                                       {answer("a1", "Kratka", -10, 2.5), answer("a2", "Duga", 15, 5)}),
                                              question("q2", "Dodaci?", true,
                                                       {answer("b1", "Maska", 0, 0), answer("b2", "Sjaj", 5, 3)}),
                                              question("q3", "Pranje?", false, {answer("c1", "Da", 0, 0)})}}}},
             {"s3",
              QVariantMap{
                  {"name", "Dual tretman"}, {"durationMin", i64(60)}, {"price", i64(80)}, {"dualEmployee", true}}},
         }}};
}

void seedIndex(TestCloud &cloud) {
    // Ana and Bora are nested in the clients map, while Yan is a literal dotted field, so the list
    // has to merge both forms. Yan has only a name, which gives clientTabs a row without a detail
    // line.
    cloud.seed(kIndex,
               {{"clients", QVariantMap{{"ana__at__x__dot__ba", QVariantMap{{"id", "ana@x.ba"},
                                                                            {"email", "ana@x.ba"},
                                                                            {"name", QString::fromUtf8("Ana Marić")},
                                                                            {"phone", "061 111 222"},
                                                                            {"tag", "vip"}}},
                                        {"bora__at__x__dot__ba",
                                         QVariantMap{{"id", "bora@x.ba"}, {"email", "bora@x.ba"}, {"name", "Bora"}}}}},
                {"clients.y1", QVariantMap{{"name", "Yan"}}}});
}

// Holds the outcome of a sheet that is still open. While done is false nobody has answered; done
// with an empty value means the sheet was cancelled, and done with a value means it was confirmed.
// Tests wait for done first and read the value afterwards.
template <class T>
struct Answer {
    bool done = false;
    std::optional<T> value;
};

// Turns the task of a sheet into an Answer the test can poll while it goes on clicking. The
// callback holds its own shared pointer, so it can still write safely after a test has returned
// early or dropped the result.
template <class T>
std::shared_ptr<Answer<T>> collect(QCoro::Task<std::optional<T>> task) {
    auto answer = std::make_shared<Answer<T>>();
    std::move(task).then([answer](const std::optional<T> &v) {
        answer->done = true;
        answer->value = v;
    });
    return answer;
}

QString labelText(const QString &name, QWidget *root = nullptr) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QStringLiteral("<none>");
}

QStringList labelsUnder(QWidget *root, const QString &name) {
    QStringList out;
    // A missing root gives an empty list, so a comparison with expected texts fails cleanly. Where
    // a test expects no labels, the root has to be known to exist, as clientTabs does by waiting
    // for clientRow_2 first.
    if (!root) return out;
    for (auto *l : root->findChildren<QLabel *>(name)) out << l->text();
    return out;
}

// Builds a slot on a fixed day, so the tests do not depend on today's date. option(9, 30, 60) runs
// from 09:30 to 10:30. The segment assignments stay unset unless a test fills them in.
booking::ManualGeneratedSlotOption option(int h, int m, int minutes, QStringList ids = {}, QStringList names = {}) {
    booking::ManualGeneratedSlotOption o;
    o.start = QDateTime(QDate(2025, 3, 10), QTime(h, m));
    o.end = o.start.addSecs(minutes * 60);
    o.employeeIds = ids;
    o.employeeNames = names;
    return o;
}

}  // namespace

// Each test seeds the cloud, opens a sheet through openSheet or collect, finds widgets by their
// object names and clicks or types as a user would, then reads the Answer. Work in the sheets is
// asynchronous, so a step that depends on the previous one waits for its visible effect first. The
// _data slots that call addLookRows supply the dark column that their tests fetch.
class TestManualBookingSheets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void servicesTab_data() { addLookRows(); }
    void servicesTab();
    void servicesTabStates_data();
    void servicesTabStates();
    void servicesTabWithoutAccess();
    void catalogChangeWhileOpen();
    void questionnaire_data() { addLookRows(); }
    void questionnaire();
    void clientTabs_data() { addLookRows(); }
    void clientTabs();
    void noGuestAndNoIndex();
    void englishTexts();
    void runToTheDraftAndCancel();
    void servicesOnlyDuration_data() { addLookRows(); }
    void servicesOnlyDuration();
    void blockSheet_data() { addLookRows(); }
    void blockSheet();
    void blockSheetLanguages();
    void generatedSheet_data() { addLookRows(); }
    void generatedSheet();
    void generatedSheetEmptyAndLines();

private:
    // The calendar's window with one page the sheets open from.
    QWidget *openWindow();
    // Opens the manual reservation sheet over the page and returns its pending answer. A test that
    // does not need the outcome may ignore the result.
    std::shared_ptr<Answer<booking::ManualReserveDraft>> openSheet(ManualReserveSheetOptions options = {},
                                                                   bool segmented = true);

    // The context is built on the cloud and so is declared after it: members are destroyed in
    // reverse order, which takes the window first and the cloud last. cleanup() resets them in
    // that same order.
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<QMainWindow> m_window;
};

// Qt Test calls init() and cleanup() around every test and every data row, so each row starts with
// a fresh cloud and context. The theme belongs to the whole application, so it is put back to
// light here; otherwise a dark row would colour the tests after it.
void TestManualBookingSheets::init() {
    core::applyAppTheme(false);
    m_cloud = std::make_unique<TestCloud>();
    m_ctx = std::make_unique<TestContext>(*m_cloud);
}

void TestManualBookingSheets::cleanup() {
    // Open sheets are dismissed and the queued work is run while the window, the context and the
    // cloud still exist. Resetting those first would leave that work with objects that are gone.
    platform::ModalOverlay::dismissAll();
    processQueued();
    m_window.reset();
    m_ctx.reset();
    m_cloud.reset();
}

QWidget *TestManualBookingSheets::openWindow() {
    m_window = std::make_unique<QMainWindow>();
    auto *page = new QLabel(QStringLiteral("kalendar"));
    page->setObjectName(QStringLiteral("calendarPage"));
    // The window takes ownership of the page, so the returned pointer is valid until m_window is
    // reset.
    m_window->setCentralWidget(page);
    m_window->resize(1100, 900);
    m_window->show();
    // QVERIFY returns without a value and does not fit a function that returns a pointer. qFail
    // only records the failure, and the page is returned all the same.
    if (!QTest::qWaitForWindowExposed(m_window.get())) QTest::qFail("the window was never shown", __FILE__, __LINE__);
    return page;
}

std::shared_ptr<Answer<booking::ManualReserveDraft>> TestManualBookingSheets::openSheet(
    ManualReserveSheetOptions options, bool segmented) {
    // A window that is already open is used again, so a test can open a second sheet over the same
    // page.
    QWidget *page = m_window ? m_window->centralWidget() : openWindow();
    return collect(showManualReserveSheet(page, m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, kBiz),
                                          segmented, std::move(options)));
}

void TestManualBookingSheets::servicesTab() {
    QFETCH(bool, dark);
    core::applyAppTheme(dark);
    m_cloud->seed(kList, salonCatalog());
    ManualReserveSheetOptions withDual;
    // The tests that click the two-employee service s3 switch this option on before they open the
    // sheet.
    withDual.dualEmployeeEnabled = true;
    openSheet(withDual);
    QVERIFY(waitForWidget("serviceTile_s1"));
    QCOMPARE(labelText("sheetTitle"), QString::fromUtf8("Ručna rezervacija"));
    QVERIFY(!findWidget<QLabel>("summaryPill"));  // hidden with nothing chosen
    QCOMPARE(labelsUnder(findWidget("serviceTile_s2"), "tileQuestionnaire"), QStringList{"Ima upitnik"});
    // The line joins category, minutes and price, with the price always at two decimals: 25 is
    // shown as 25.00.
    QCOMPARE(labelsUnder(findWidget("serviceTile_s1"), "tileLine"),
             QStringList{QString::fromUtf8("Kosa • 30 min • 25.00 KM")});
    auto *primary = findWidget<QPushButton>("sheetPrimary");
    QVERIFY(!primary->isEnabled());

    // s1 has no questionnaire, so one click chooses it at once, fills the pill and enables the
    // primary button, which was disabled until then.
    QVERIFY(click(findWidget("serviceTile_s1")));
    QVERIFY(waitForWidget("selectedChip_s1"));
    QCOMPARE(labelText("summaryPill"), QString::fromUtf8("30 min • 25.00 KM"));
    QVERIFY(primary->isEnabled());
    QCOMPARE(primary->text(), QString::fromUtf8("Sačuvaj"));
    QVERIFY(!findWidget("chipEditDuration"));  // only when editing services
    // Turning the minutes off keeps the price in the pill.
    QVERIFY(click(findWidget<QCheckBox>("chipAffectsDuration")));
    QVERIFY(waitFor([] { return labelText("summaryPill") == QStringLiteral("25.00 KM"); }));

    // The two-employee service is refused beside another one.
    QVERIFY(click(findWidget("serviceTile_s3")));
    // The message is looked up on the sheet itself, not on the window behind it.
    QWidget *sheet = findWidget("manualReserveSheet");
    QVERIFY(waitFor([&] { return platform::Snackbar::current(sheet) != nullptr; }));
    QCOMPARE(platform::Snackbar::current(sheet)->text(), QStringLiteral("Dualna usluga mora se rezervisati zasebno."));
    QVERIFY(!findWidget("selectedChip_s3"));
    // The picture is taken before the resize below, so it shows the sheet in the 1100 by 900
    // window of openWindow.
    savePicture(m_window.get(), dark ? "manual_reserve_services_dark" : "manual_reserve_services_light");
    // On the window's first size the buttons stay on screen.
    m_window->resize(kWindowFirstSize);
    processQueued();
    QVERIFY(waitFor([] { return shownWhole(findWidget("sheetPrimary")); }));
    QVERIFY(shownWhole(findWidget("sheetCancel")));

    // An answer's text finds its service; capitals and blanks do not matter.
    QVERIFY(typeText("serviceSearch", "  DUGA "));
    QVERIFY(waitFor([] { return !findWidget("serviceTile_s1") && findWidget("serviceTile_s2"); }));
    // The check is repeated after the queued work has run, so a late refresh that brings filtered
    // tiles back would be caught. This time s3 is checked as well.
    QVERIFY(processQueued());
    QVERIFY(!findWidget("serviceTile_s1") && findWidget("serviceTile_s2") && !findWidget("serviceTile_s3"));
    QVERIFY(typeText("serviceSearch", "nema toga"));
    QVERIFY(waitFor([] { return labelText("emptyBox") == QStringLiteral("Nema usluga za ovu pretragu."); }));
}

// An absent catalog and one whose services are all inactive both leave the tab empty, but each has
// its own text. The data column is not used when seed is false.
void TestManualBookingSheets::servicesTabStates_data() {
    QTest::addColumn<bool>("seed");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing document") << false << QVariantMap{} << QString::fromUtf8("Nema “services/list” dokumenta.");
    QTest::newRow("all inactive") << true
                                  << QVariantMap{{"services",
                                                  QVariantMap{{"a", QVariantMap{{"name", "A"}, {"isActive", false}}}}}}
                                  << "Nema aktivnih usluga.";
}

void TestManualBookingSheets::servicesTabStates() {
    QFETCH(bool, seed);
    QFETCH(QVariantMap, data);
    QFETCH(QString, text);
    if (seed) m_cloud->seed(kList, data);
    openSheet();
    QVERIFY(waitFor([&] { return labelText("emptyBox") == text; }));
    // With no service to offer, the tab shows neither the search field nor the heading of the
    // chosen services.
    QVERIFY(!findWidget("serviceSearch"));
    QVERIFY(!findWidget("selectedHeading"));
}

void TestManualBookingSheets::servicesTabWithoutAccess() {
    // Replaces what init() built. The old context goes first because it refers to the old cloud;
    // the new cloud is created with Access::Rules, and the owner has to exist before signIn.
    m_ctx.reset();
    m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
    addOwner(*m_cloud, kOwner, {});  // signed in, but no access to the business
    m_ctx = std::make_unique<TestContext>(*m_cloud);
    QVERIFY(m_ctx->signIn(kOwner));
    m_cloud->seed(kList, salonCatalog());
    const auto answer = openSheet();
    // A refused read shows an error of its own, not the text for a missing catalog.
    QVERIFY(waitFor([] { return labelText("errorBox") == QString::fromUtf8("Greška pri učitavanju usluga."); }));
    // The rest of the sheet stays usable.
    QVERIFY(click("tab_2"));
    QVERIFY(waitForWidget("noteField"));
    QVERIFY(click("sheetCancel"));
    QVERIFY(waitFor([&] { return answer->done; }));
    // Cancelling finishes the task with an empty value, so done is true while value is not set.
    QVERIFY(!answer->value);
}

void TestManualBookingSheets::catalogChangeWhileOpen() {
    m_cloud->seed(kList, salonCatalog());
    const auto answer = openSheet();
    QVERIFY(click(waitForWidget("serviceTile_s1")));
    // The chip must show the old price before the catalog is changed; otherwise the later wait
    // could not prove that an open sheet took the update.
    QVERIFY(waitFor([] {
        return labelsUnder(findWidget("selectedChip_s1"), "chipLine") ==
               QStringList{QString::fromUtf8("30 min • 25.00 KM")};
    }));
    // The owner's catalog changes the price and the minutes: the chosen service takes the new
    // price and keeps its minutes.
    QVariantMap changed = salonCatalog();
    // Nested maps come out of a variant as copies. The changed s1 therefore has to be put back
    // into services, and services back into the catalog, or the seed would carry the old values.
    QVariantMap services = changed.value("services").toMap();
    QVariantMap s1 = services.value("s1").toMap();
    s1.insert("price", i64(30));
    s1.insert("durationMin", i64(45));
    services.insert("s1", s1);
    changed.insert("services", services);
    m_cloud->seed(kList, changed);
    QVERIFY(waitFor([] {
        return labelsUnder(findWidget("selectedChip_s1"), "chipLine") ==
               QStringList{QString::fromUtf8("30 min • 30.00 KM")};
    }));
    // The tile follows the catalog fully, with 45 minutes and 30 KM, while the chip keeps the 30
    // minutes it was chosen with.
    QCOMPARE(labelsUnder(findWidget("serviceTile_s1"), "tileLine"),
             QStringList{QString::fromUtf8("Kosa • 45 min • 30.00 KM")});
    QVERIFY(click("sheetPrimary"));
    QVERIFY(waitFor([&] { return answer->done; }));
    // The draft agrees with the chip: the new price of 30 and the old 30 minutes.
    QCOMPARE(answer->value->services.first().price, 30);
    QCOMPARE(answer->value->services.first().durationMin, 30);
}

void TestManualBookingSheets::questionnaire() {
    QFETCH(bool, dark);
    core::applyAppTheme(dark);
    m_cloud->seed(kList, salonCatalog());
    openSheet();
    // s2 has questions, so the click opens the dialog instead of choosing the service directly;
    // the chip appears only after the last step.
    QVERIFY(click(waitForWidget("serviceTile_s2")));
    QVERIFY(waitForWidget("serviceQuestionnaireDialog"));
    QCOMPARE(labelText("questionnaireCounter"), QStringLiteral("1/3"));
    QCOMPARE(labelText("questionnaireHint"), QStringLiteral("Izaberi jedan odgovor"));
    QVERIFY(!findWidget("questionnaireBack"));
    // Effects carry a sign, and a price shows decimals only when it has some: 2.5 becomes "+2.50
    // KM" but 5 becomes "+5 KM". The chips and the pill use two decimals throughout.
    QCOMPARE(labelsUnder(findWidget("answerTile_a1"), "answerEffect"), (QStringList{"-10 min", "+2.50 KM"}));
    QCOMPARE(labelsUnder(findWidget("answerTile_a2"), "answerEffect"), (QStringList{"+15 min", "+5 KM"}));
    // An unanswered step stays.
    QVERIFY(click("questionnairePrimary"));
    QVERIFY(waitFor([] {
        auto *d = findWidget("serviceQuestionnaireDialog");
        // The message belongs to the dialog, so it is looked up there and not on the sheet below
        // it.
        return d && platform::Snackbar::current(d) &&
               platform::Snackbar::current(d)->text() == "Odaberi barem jedan odgovor.";
    }));
    QCOMPARE(labelText("questionnaireCounter"), QStringLiteral("1/3"));
    QVERIFY(click("answerTile_a2"));
    // The chosen property is awaited before going on, so that the next click on the primary button
    // finds the step answered.
    QVERIFY(waitFor([] {
        auto *t = findWidget("answerTile_a2");
        return t && t->property("chosen").toBool();
    }));
    QVERIFY(click("questionnairePrimary"));
    QVERIFY(waitFor([] { return labelText("questionnaireCounter") == QStringLiteral("2/3"); }));
    // Answer b1 adds 0 minutes and 0 KM, so one neutral text replaces the two effect labels.
    QCOMPARE(labelsUnder(findWidget("answerTile_b1"), "answerNoEffect"), QStringList{"Bez dodatnih promjena"});
    QVERIFY(click("answerTile_b2"));
    QVERIFY(waitFor([] {
        auto *t = findWidget("answerTile_b2");
        return t && t->property("chosen").toBool();
    }));
    savePicture(m_window.get(), dark ? "manual_questionnaire_step2_dark" : "manual_questionnaire_step2_light");
    // Back keeps the first answer.
    QVERIFY(click("questionnaireBack"));
    QVERIFY(waitFor([] {
        auto *t = findWidget("answerTile_a2");
        return t && t->property("chosen").toBool();
    }));
    QVERIFY(click("questionnairePrimary"));
    QVERIFY(waitFor([] { return labelText("questionnaireCounter") == QStringLiteral("2/3"); }));
    // Step 2 is passed without a new click on an answer. This works only because b2 survived the
    // way back to step 1; an unanswered step would stay at 2/3.
    QVERIFY(click("questionnairePrimary"));
    QVERIFY(waitFor([] { return labelText("questionnaireCounter") == QStringLiteral("3/3"); }));
    // On the last step the primary button finishes the questionnaire, and its text says so.
    QCOMPARE(findWidget<QPushButton>("questionnairePrimary")->text(), QString::fromUtf8("Završi"));
    QVERIFY(click("answerTile_c1"));
    QVERIFY(waitFor([] {
        auto *t = findWidget("answerTile_c1");
        return t && t->property("chosen").toBool();
    }));
    QVERIFY(click("questionnairePrimary"));
    QVERIFY(waitForWidget("selectedChip_s2"));
    // 90 + 15 + 5 minutes, 60 + 5 + 3 KM.
    QCOMPARE(labelsUnder(findWidget("selectedChip_s2"), "chipLine"),
             QStringList{QString::fromUtf8("110 min • 68.00 KM")});
    QVERIFY(waitFor([] {
        return labelsUnder(findWidget("serviceTile_s2"), "tileQuestionnaire") == QStringList{"Upitnik popunjen"};
    }));
    // Opened again it shows the answers so far; cancelling keeps them.
    QVERIFY(click("serviceTile_s2"));
    QVERIFY(waitFor([] {
        auto *t = findWidget("answerTile_a2");
        return t && t->property("chosen").toBool();
    }));
    // A click on a service with a filled questionnaire opens the dialog again and does not remove
    // the service. Nothing was changed in this round, so minutes and price must be the same as
    // before.
    QVERIFY(click("questionnaireCancel"));
    QVERIFY(waitFor([] { return !findWidget("serviceQuestionnaireDialog"); }));
    QCOMPARE(labelsUnder(findWidget("selectedChip_s2"), "chipLine"),
             QStringList{QString::fromUtf8("110 min • 68.00 KM")});
}

void TestManualBookingSheets::clientTabs() {
    QFETCH(bool, dark);
    core::applyAppTheme(dark);
    m_cloud->seed(kList, salonCatalog());
    seedIndex(*m_cloud);
    openSheet();
    QVERIFY(click(waitForWidget("tab_1")));
    // Waiting for the third row makes sure the whole index has arrived before the names are
    // compared.
    QVERIFY(waitForWidget("clientRow_2"));
    QCOMPARE(labelsUnder(findWidget("clientList"), "clientName"),
             (QStringList{QString::fromUtf8("Ana Marić"), "Bora", "Yan"}));
    // The line joins only the values that exist. Ana has e-mail, phone and tag; Yan has none of
    // them, so his row carries no such label at all.
    QCOMPARE(labelsUnder(findWidget("clientRow_0"), "clientLine"),
             QStringList{QString::fromUtf8("ana@x.ba • 061 111 222 • vip")});
    // Ana's tag "vip" brings the loyalty mark; Bora has no tag and gets none.
    QVERIFY(findWidget("clientLoyalty", findWidget("clientRow_0")));
    QVERIFY(!findWidget("clientLoyalty", findWidget("clientRow_1")));
    QVERIFY(labelsUnder(findWidget("clientRow_2"), "clientLine").isEmpty());
    QVERIFY(click("clientRow_1"));
    QVERIFY(waitFor([] {
        auto *r = findWidget("clientRow_1");
        return r && r->property("chosen").toBool();
    }));
    QVERIFY(typeText("clientSearch", "bor"));
    QVERIFY(waitFor([] { return labelsUnder(findWidget("clientList"), "clientName") == QStringList{"Bora"}; }));
    savePicture(m_window.get(), dark ? "manual_reserve_clients_dark" : "manual_reserve_clients_light");

    QVERIFY(click("clientMode_1"));
    QVERIFY(typeText(waitForWidget("newClientName"), "Ana Nova"));
    auto *email = findWidget<QLineEdit>("newClientEmail");
    // Typing a name fills the e-mail field with a placeholder address made from that name, so a
    // client without an address can still be saved.
    QVERIFY(waitFor([&] { return email->text() == booking::zentavoEmailForClientName("Ana Nova"); }));
    // The text has nothing after the @, so it is refused as an e-mail and the error appears while
    // typing, without a press on the primary button.
    QVERIFY(typeText(email, "ana-bez-tacke@"));
    QVERIFY(waitFor([] { return labelText("inputError") == QStringLiteral("Email nije ispravan"); }));
    savePicture(m_window.get(), dark ? "manual_reserve_new_client_dark" : "manual_reserve_new_client_light");

    QCOMPARE(findWidget<QPushButton>("clientMode_2")->text(), QStringLiteral("Guest"));
    QVERIFY(click("clientMode_2"));
    QVERIFY(waitForWidget("guestText"));
    QVERIFY(click("tab_2"));
    QVERIFY(typeText(waitForWidget("noteField"), "Dolazi s djetetom."));
    savePicture(m_window.get(), dark ? "manual_reserve_note_dark" : "manual_reserve_note_light");
}

void TestManualBookingSheets::noGuestAndNoIndex() {
    m_cloud->seed(kList, salonCatalog());
    // The language is set before the sheet opens, so the sheet is built with the Serbian texts
    // from the start.
    m_ctx->context().setLocalizations(std::make_shared<l10n::AppLocalizationsSr>());
    ManualReserveSheetOptions o;
    // With this option the guest choice is missing and a notice stands in the client tab. No index
    // was seeded either, so the list of existing clients shows its empty text.
    o.noGuestEnabled = true;
    openSheet(o);
    QVERIFY(click(waitForWidget("tab_1")));
    QVERIFY(waitForWidget("noGuestNotice"));
    QVERIFY(!findWidget("clientMode_2"));
    QVERIFY(waitFor([] { return labelText("emptyBox") == QStringLiteral("Nema klijenata za ovaj filter."); }));
    // Both sheets use the same object names. The first one has to be gone before the second opens,
    // or the lookups could still find its widgets.
    platform::ModalOverlay::dismissAll();
    processQueued();
    // Serbian: the guest chip reads "Gost".
    openSheet();
    QVERIFY(click(waitForWidget("tab_1")));
    QCOMPARE(waitForWidget<QPushButton>("clientMode_2")->text(), QStringLiteral("Gost"));
}

void TestManualBookingSheets::englishTexts() {
    m_cloud->seed(kList, salonCatalog());
    m_ctx->context().setLocalizations(std::make_shared<l10n::AppLocalizationsEn>());
    openSheet();
    QVERIFY(click(waitForWidget("serviceTile_s1")));
    QCOMPARE(labelText("sheetTitle"), QStringLiteral("Manual reservation"));
    QCOMPARE(labelText("sheetSubtitle"), QStringLiteral("Choose services, client, and a note for the reservation."));
    QCOMPARE(findWidget<QPushButton>("tab_0")->text(), QStringLiteral("Services"));
    QCOMPARE(findWidget<QPushButton>("sheetCancel")->text(), QStringLiteral("Cancel"));
    QVERIFY(waitFor([] { return findWidget<QPushButton>("sheetPrimary")->text() == QStringLiteral("Save"); }));
    QVERIFY(click("tab_1"));
    QCOMPARE(waitForWidget<QPushButton>("clientMode_0")->text(), QStringLiteral("Existing"));
    QCOMPARE(findWidget<QPushButton>("clientMode_2")->text(), QStringLiteral("Guest"));
    // No index is seeded in this test, so the empty text appears here, in English.
    QVERIFY(waitFor([] { return labelText("emptyBox") == QStringLiteral("There are no clients for this filter."); }));
    // The two-employee refusal reads the same in every language.
    platform::ModalOverlay::dismissAll();
    processQueued();
    ManualReserveSheetOptions o;
    // The second sheet needs the option for two employees so that s3 can be clicked beside s1.
    o.dualEmployeeEnabled = true;
    openSheet(o);
    QVERIFY(click(waitForWidget("serviceTile_s1")));
    QVERIFY(waitForWidget("selectedChip_s1"));
    QVERIFY(click(findWidget("serviceTile_s3")));
    QWidget *sheet = findWidget("manualReserveSheet");
    QVERIFY(waitFor([&] { return platform::Snackbar::current(sheet) != nullptr; }));
    QCOMPARE(platform::Snackbar::current(sheet)->text(), QStringLiteral("Dualna usluga mora se rezervisati zasebno."));
}

void TestManualBookingSheets::runToTheDraftAndCancel() {
    m_cloud->seed(kList, salonCatalog());
    auto answer = openSheet();
    QVERIFY(click(waitForWidget("serviceTile_s1")));
    QVERIFY(waitForWidget("selectedChip_s1"));
    QVERIFY(click("tab_1"));
    QVERIFY(click(waitForWidget("clientMode_1")));
    // Typed as one edit: the test's key clicks cover only ASCII.
    waitForWidget<QLineEdit>("newClientName")->setText(QString::fromUtf8("Đorđe Čavić"));
    // The blanks around the phone are removed and the one inside stays, so the draft holds "061
    // 5". The note is trimmed in the same way.
    QVERIFY(typeText("newClientPhone", " 061 5 "));
    QVERIFY(click("tab_2"));
    QVERIFY(typeText(waitForWidget("noteField"), "  prvi put  "));
    auto *primary = findWidget<QPushButton>("sheetPrimary");
    // The button is enabled only once the choices are complete, so the test waits for that before
    // it clicks.
    QVERIFY(waitFor([&] { return primary->isEnabled(); }));
    QVERIFY(click(primary));
    QVERIFY(waitFor([&] { return answer->done; }));
    QVERIFY(answer->value);
    QCOMPARE(answer->value->services.size(), 1);
    QCOMPARE(answer->value->note, QStringLiteral("prvi put"));
    // std::get throws if the draft holds another kind of client, so this line also checks that a
    // new client was passed on. No e-mail was typed; the address comes from the name, with Đorđe
    // Čavić turned into djordjecavic.
    const auto client = std::get<booking::NewClientPick>(answer->value->client);
    QVERIFY(client.email.startsWith("djordjecavic@"));
    QCOMPARE(client.phone.value_or(""), QStringLiteral("061 5"));

    answer = openSheet();
    QVERIFY(click(waitForWidget("serviceTile_s1")));
    // Escape counts as cancel even though a service was already chosen: the task finishes and the
    // choice is dropped.
    QTest::keyClick(findWidget("manualReserveSheet"), Qt::Key_Escape);
    QVERIFY(waitFor([&] { return answer->done; }));
    QVERIFY(!answer->value);
}

void TestManualBookingSheets::servicesOnlyDuration() {
    QFETCH(bool, dark);
    core::applyAppTheme(dark);
    m_cloud->seed(kList, salonCatalog());
    // The stored service does not count towards the duration. The test changes its minutes and
    // expects that flag to be switched on by it.
    booking::ServicePick stored;
    stored.id = "s1";
    stored.name = QString::fromUtf8("Šišanje");
    stored.durationMin = 30;
    stored.price = 25;
    stored.affectsDuration = false;
    ManualReserveSheetOptions o;
    // In this mode the sheet has no tabs, takes its title from the options and starts with the
    // given services chosen. The chip offers the button that edits the duration, which the full
    // reservation does not show.
    o.servicesOnly = true;
    o.title = QStringLiteral("Uredi usluge");
    o.initialSelectedServices = {stored};
    auto answer = openSheet(o);
    QVERIFY(waitForWidget("selectedChip_s1"));
    QVERIFY(!findWidget("tab_0"));
    QCOMPARE(labelText("sheetTitle"), QStringLiteral("Uredi usluge"));
    QCOMPARE(findWidget<QPushButton>("sheetPrimary")->text(), QString::fromUtf8("Sačuvaj usluge"));
    QVERIFY(click("chipEditDuration"));
    auto *field = waitForWidget<QLineEdit>("durationField");
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("30"));
    // A day has 24 × 60 = 1440 minutes, so 1441 is the first value above the limit.
    QVERIFY(typeText(field, "1441"));
    QVERIFY(click("durationApply"));
    QVERIFY(
        waitFor([] { return labelText("durationError") == QString::fromUtf8("Trajanje ne može biti duže od 24h."); }));
    savePicture(m_window.get(), dark ? "manual_duration_dialog_dark" : "manual_duration_dialog_light");
    QVERIFY(typeText(field, "45"));
    QVERIFY(findWidget<QLabel>("durationError") == nullptr);  // any edit clears it
    // Return in the field applies the value just as the button does.
    pressKey(field, Qt::Key_Return);
    // The pill shows the minutes again, although the stored service left them out. Entering a
    // duration makes the service count towards it, and the draft carries that flag as true.
    QVERIFY(waitFor([] { return labelText("summaryPill") == QString::fromUtf8("45 min • 25.00 KM"); }));
    QVERIFY(click("sheetPrimary"));
    QVERIFY(waitFor([&] { return answer->done; }));
    QCOMPARE(answer->value->services.first().durationMin, 45);
    QVERIFY(answer->value->services.first().affectsDuration);
    // There is no client tab in this mode, so the draft is filled with a guest pick; callers that
    // edit services should not read a client choice into it.
    QVERIFY(std::holds_alternative<booking::GuestPick>(answer->value->client));
}

void TestManualBookingSheets::blockSheet() {
    QFETCH(bool, dark);
    core::applyAppTheme(dark);
    QWidget *page = openWindow();
    auto answer = collect(showBlockReasonSheet(page, *m_ctx->context().localizations()));
    QVERIFY(waitForWidget("blockReasonSheet"));
    QVERIFY(click("blockSwatch_6"));
    QVERIFY(click("blockReason_3"));
    auto *text = findWidget<QLineEdit>("blockDisplayText");
    // Of the 45 typed characters 40 are kept, and the counter reads 40/40 at the limit.
    QVERIFY(typeText(text, QString(45, QLatin1Char('x'))));
    QCOMPARE(text->text().size(), 40);
    QCOMPARE(labelText("blockDisplayCounter"), QStringLiteral("40/40"));
    QCOMPARE(findWidget<QToolButton>("blockSwatch_6")->accessibleName(), QStringLiteral("Izaberi boju bloka"));
    QVERIFY(findWidget<QToolButton>("blockSwatch_6")->isChecked());
    savePicture(m_window.get(), dark ? "block_reason_sheet_dark" : "block_reason_sheet_light");
    // The display text is trimmed on confirming, and a note of three blanks comes back as an empty
    // string.
    text->setText(QString::fromUtf8("  Ručak "));
    findWidget<QPlainTextEdit>("blockNote")->setPlainText("   ");
    QVERIFY(click("blockConfirm"));
    QVERIFY(waitFor([&] { return answer->done; }));
    QVERIFY(answer->value);
    QCOMPARE(answer->value->reason, QStringLiteral("Bolovanje"));
    QCOMPARE(answer->value->displayText, QString::fromUtf8("Ručak"));
    QCOMPARE(answer->value->note, QString());
    // The colour returned is that of swatch 6, and the reason is the text of button 3. Reordering
    // either list in the sheet changes what these clicks mean.
    QCOMPARE(answer->value->color, 0xFF2563EBu);
}

void TestManualBookingSheets::blockSheetLanguages() {
    QWidget *page = openWindow();
    // At once, under Serbian: the Bosnian defaults.
    const l10n::AppLocalizationsSr sr;
    auto answer = collect(showBlockReasonSheet(page, sr));
    // Nothing is touched before confirming, so the result holds the defaults: the first reason,
    // the first colour choice of the sheet and empty texts.
    QVERIFY(click(waitForWidget("blockConfirm")));
    QVERIFY(waitFor([&] { return answer->done; }));
    QCOMPARE(answer->value->reason, QStringLiteral("Pauza"));
    QCOMPARE(answer->value->note, QString());
    QCOMPARE(answer->value->displayText, QString());
    QCOMPARE(answer->value->color, 0xFF374151u);
    const l10n::AppLocalizationsEn en;
    answer = collect(showBlockReasonSheet(page, en));
    // The same first button reads "Break" under English and "Pauza" above. The reason is returned
    // as shown text, so its language follows the texts the sheet was opened with.
    QCOMPARE(waitForWidget<QPushButton>("blockReason_0")->text(), QStringLiteral("Break"));
    QVERIFY(click("blockCancel"));
    QVERIFY(waitFor([&] { return answer->done; }));
    QVERIFY(!answer->value);
}

void TestManualBookingSheets::generatedSheet() {
    QFETCH(bool, dark);
    core::applyAppTheme(dark);
    QWidget *page = openWindow();
    // Two options have two employees and the last has one, which covers both forms of a row. The
    // middle one is chosen later, so returning the first or the last by mistake would be noticed.
    const QList<booking::ManualGeneratedSlotOption> options{option(9, 0, 60, {"e1", "e2"}, {"Ana", "Mia"}),
                                                            option(9, 30, 60, {"e1", "e3"}, {"Ana", "Lea"}),
                                                            option(10, 0, 60, {"e1"}, {"Ana"})};
    auto answer = collect(showManualGeneratedTimesSheet(page, true, options, true, 60, 80));
    QVERIFY(waitForWidget("manualGeneratedTimesSheet"));
    // Both flags are true in this call, and the text for two employees wins over the one for a
    // segmented service.
    QCOMPARE(labelText("generatedSubtitle"), QStringLiteral("Odaberi vrijeme kada su oba radnika slobodna."));
    QCOMPARE(labelText("generatedSummary"), QString::fromUtf8("60 min • 80.00 KM"));
    QCOMPARE(labelsUnder(findWidget("generatedRow_0"), "rowLine_1"), QStringList{"Ana + Mia"});
    // A row names its employees only when there are two of them, so the slot of Ana alone has no
    // second line.
    QVERIFY(labelsUnder(findWidget("generatedRow_2"), "rowLine_1").isEmpty());
    auto *confirm = findWidget<QPushButton>("generatedConfirm");
    QVERIFY(!confirm->isEnabled());
    QVERIFY(click("generatedRow_1"));
    // A second click must not clear the choice; the rows act like radio buttons, so the confirm
    // button stays enabled.
    QVERIFY(click("generatedRow_1"));  // tapped again it stays chosen
    QVERIFY(waitFor([&] { return confirm->isEnabled(); }));
    QVERIFY(findWidget("generatedRow_1")->property("selected").toBool());
    savePicture(m_window.get(), dark ? "generated_times_sheet_dark" : "generated_times_sheet_light");
    QVERIFY(click(confirm));
    QVERIFY(waitFor([&] { return answer->done; }));
    QVERIFY(answer->value);
    // The answer is the whole chosen option, with its employees as well as its time: 09:30 with
    // Ana and Lea.
    QCOMPARE(answer->value->start.time(), QTime(9, 30));
    QCOMPARE(answer->value->employeeNames, (QStringList{"Ana", "Lea"}));
}

void TestManualBookingSheets::generatedSheetEmptyAndLines() {
    QWidget *page = openWindow();
    // With no options the sheet still opens, shows its empty text and totals of zero, and leaves
    // the confirm button disabled, so cancelling is the way out the test takes.
    auto answer = collect(showManualGeneratedTimesSheet(page, false, {}, true, 0, 0));
    QVERIFY(waitForWidget("generatedEmpty"));
    QCOMPARE(labelText("generatedEmpty"), QStringLiteral("Nema dostupnih vremena za odabranu uslugu i radnika."));
    QCOMPARE(labelText("generatedSummary"), QString::fromUtf8("0 min • 0.00 KM"));
    QCOMPARE(labelText("generatedSubtitle"), QStringLiteral("Odaberi termin za segmentiranu uslugu."));
    QVERIFY(!findWidget<QPushButton>("generatedConfirm")->isEnabled());
    QVERIFY(click("generatedCancel"));
    QVERIFY(waitFor([&] { return answer->done; }));
    QVERIFY(!answer->value);
    // With neither flag set the subtitle is the general one; the cases above cover the
    // two-employee text and the segmented one.
    QCOMPARE(detail::generatedTimesSubtitle(false, false),
             QString::fromUtf8("Odaberi stvarno slobodno početno vrijeme."));
    auto three = option(9, 0, 30, {"a", "b", "c"}, {"A", "B", "C"});
    // The assignments are present but empty, and there are three employees instead of two. Neither
    // adds a line, so only the time range is left.
    three.segmentAssignments = QList<booking::SegmentAssignment>{};
    QCOMPARE(detail::generatedTimesRowLines(three), QStringList{"09:00 - 09:30"});
}

// The .moc include must follow the class, because its Q_OBJECT stands in this .cpp and not in a
// header.
ZD_REGISTER_TEST(TestManualBookingSheets)
#include "shared/base/business_path.h"
#include "tst_manual_booking_sheets.moc"
