// The category and service sheets reached from the services screen over the real backend: what
// they write, what they refuse, the sheets' busy and failure states, the sub-editors and the
// pictures.

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/services/category_form_sheet.h"
#include "features/settings/services/service_editor_dialogs.h"
#include "features/settings/services/service_form_sheet.h"
#include "features/settings/services/services_controller.h"
#include "features/settings/services/services_screen.h"
#include "features/settings/services/services_sheets.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/snackbar.h"
#include "shared/base/app_error.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <chrono>

using namespace settings;
using namespace testsupport;

namespace {

// The document the sheets save categories and services into; the tests read it back to see what
// was really stored.
const QString kSheetsList = kAlpha + "/services/list";
const QString kSheetsInventory = kAlpha + "/services/inventory";

// "kosa" holds the one service and "nokti" is empty, so deleting "kosa" can show what happens to
// the services inside. "sisanje" starts with a duration, a price, the manual switch on and one
// piece of equipment, so the edit test has values to find, change and keep.
void seedCatalogSheets(TestCloud &cloud) {
    const QVariantMap categories{{"kosa", QVariantMap{{"name", "Kosa"}, {"position", 0}}},
                                 {"nokti", QVariantMap{{"name", "Nokti"}, {"position", 1}}}};
    const QVariantMap services{
        {"sisanje", QVariantMap{{"name", "Sisanje"},
                                {"categoryId", "kosa"},
                                {"durationMin", 30},
                                {"price", 15.5},
                                {"position", 0},
                                {"manualOnly", true},
                                {"equipmentIds", QVariantList{"lampa"}}}},
    };
    // One active and one inactive item; the service uses the active one.
    const QVariantMap equipment{{"lampa", QVariantMap{{"name", "Lampa"}, {"capacity", 2}, {"position", 0}}},
                                {"stara", QVariantMap{{"name", "Stara lampa"}, {"capacity", 1}, {"isActive", false}}}};
    cloud.seed(kSheetsList,
               {{"version", 1}, {"categories", categories}, {"services", services}, {"equipment", equipment}});
    // The template is keyed by the service id. The edit test checks that it is still there after a
    // save that did not touch it.
    cloud.seed(
        kSheetsInventory,
        {{"version", 1},
         {"items", QVariantMap{{"boja", QVariantMap{{"label", "Boja"}, {"type", "text"}, {"position", 0}}}}},
         {"templates",
          QVariantMap{{"sisanje", QVariantMap{{"serviceName", "Sisanje"},
                                              {"fields", QVariantList{QVariantMap{
                                                             {"id", "f1"}, {"label", "Boja"}, {"type", "text"}}}}}}}}});
}

// Reads the document anew on each call, so it can be polled inside waitFor. A missing document
// gives an empty map instead of a failure.
QVariantMap listPart(TestCloud &cloud, const QString &part) {
    const auto doc = cloud.read(kSheetsList);
    return doc ? doc->fields.value(part).toMap() : QVariantMap();
}

template <class T = QWidget>
T *find(const QString &name) {
    // Searches without a root widget, unlike the lookups that pass m_screen, because the sheets
    // and dialogs are not looked for inside the screen.
    return findWidget<T>(name);
}

// A hidden label reads as empty. This lets a test compare an error label with "" to say that no
// error is shown, whether the label is hidden, blank or absent.
QString labelText(const QString &name) {
    auto *l = findWidget<QLabel>(name);
    return l && l->isVisible() ? l->text() : QString();
}

bool overlayOpen(const QString &objectName) {
    for (auto *o : platform::ModalOverlay::openOverlays())
        if (o->objectName() == objectName) return true;
    return false;
}

// The co_return makes this a coroutine, so it yields a task that is already finished: a save that
// succeeds at once.
QCoro::Task<> done() { co_return; }

// The position is optional so that a test can hand over a segment without one and see where it is
// sorted. The duration is fixed at 10, which the subtitle check relies on.
ServiceSegment placedSegment(const QString &id, std::optional<int> position,
                             const QString &kind = ServiceSegment::kActive) {
    ServiceSegment s;
    s.id = id;
    s.name = "Segment " + id;
    s.kind = kind;
    s.durationMin = 10;
    s.position = position;
    return s;
}

// Closes what a test left open while the values its dialogs report to are still alive.
struct CloseOverlaysOnExit {
    // A destructor also runs when a failed QVERIFY returns early. Locals are destroyed in reverse
    // order, so an instance must be declared after the host widget and after the variables that
    // the dialogs report into. The event pass lets the dismissed dialogs finish before those go.
    ~CloseOverlaysOnExit() {
        platform::ModalOverlay::dismissAll();
        QCoreApplication::processEvents();
    }
};

// A click on a widget of a sheet taller than the window: scrolled into view first.
bool tap(QWidget *w) {
    // A null widget gives false, so QVERIFY(tap("name")) fails cleanly when the name is not found.
    if (!w) return false;
    // Goes through all the ancestors rather than stopping at the first scroll area, so a widget
    // inside nested areas is brought into view in each of them.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            // Keeps a margin of 20 pixels around the widget. The event pass after it applies the
            // scrolling, so that the click lands where the widget is now.
            area->ensureWidgetVisible(w, 20, 20);
            QCoreApplication::processEvents();
        }
    }
    return click(w);
}
bool tap(const QString &name) { return tap(findWidget(name)); }

// The widget of that name on the newest sheet or dialog.
QWidget *onTop(const QString &name) {
    // Dialogs share names such as "dialogAction_save", so with two of them open a search by name
    // alone could hit the lower one. The newest overlay is the last in the list.
    const QList<platform::ModalOverlay *> open = platform::ModalOverlay::openOverlays();
    return open.isEmpty() ? nullptr : findWidget(name, open.last());
}

// Waits until `count` sheets and dialogs are open and the closed ones are gone.
bool overlaysAre(int count) {
    // The count is reached first, then the queued work runs, so that a search by name no longer
    // finds widgets of a sheet that has just closed.
    return waitFor([count] { return platform::ModalOverlay::openOverlays().size() == count; }) && processQueued();
}

// A switch that is not on the sheet counts as off.
bool toggleOn(const QString &key) {
    auto *t = findWidget<platform::Switch>("toggle_" + key);
    return t && t->isChecked();
}

// A save that takes a while and then fails. The flag is true while it runs, which lets a test look
// at the sheet in the middle of saving; the variable behind the pointer must outlive the
// coroutine.
QCoro::Task<> slowFailure(bool *running) {
    *running = true;
    // The pause gives the test time to see the busy state before the failure comes.
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    *running = false;
    // Thrown after the suspension, so the error reaches whoever awaits the task and not the code
    // that called this function.
    throw base::AppError::plain(QStringLiteral("Nije uspjelo"));
}

}  // namespace

// Two kinds of test share this class. Some open the real screen and check the stored document, so
// the controller and backend take part; others put a sheet or editor on a bare host widget with a
// callback and check the values handed over. The cloud and the signed-in context live for the
// whole run, while the catalog is seeded again before each test.
class TestServicesSheets : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Declared between the cloud and the screen so that destruction runs screen, context, cloud,
    // each before the one it depends on.
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<ServicesScreen> m_screen;

    // Builds the screen with its real sheets and waits for the categories list. The path parts
    // must match kAlpha, under which the catalog is seeded.
    ServicesScreen &open() {
        auto controller = std::make_unique<ServicesController>(base::BusinessPath::fromParts("banja_luka", "alpha"),
                                                               ServicesRepository(m_ctx->context().firestore()));
        m_screen = std::make_unique<ServicesScreen>(m_ctx->context(), std::move(controller));
        // Connects the sheets to the screen before it is shown, so its buttons for adding and
        // editing open them.
        installServicesSheets(m_ctx->context(), m_screen.get());
        m_screen->resize(900, 1000);
        m_screen->show();
        waitFor([&] { return findWidget(QStringLiteral("categoriesList"), m_screen.get()) != nullptr; });
        return *m_screen;
    }

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        // Every optional feature of the service sheet on.
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"},
                               {"ft", QVariantMap{{"sg", true},
                                                  {"iv", true},
                                                  {"eq", true},
                                                  {"cn", true},
                                                  {"sD", true},
                                                  {"zc", true},
                                                  {"dE", true},
                                                  {"mS", true}}}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
        // Signing in does not yet mean that a store is selected. Waiting here spares each test
        // from opening a screen without one.
        QVERIFY(waitFor([&] { return m_ctx->context().session().selectedStore().has_value(); }));
    }
    void init() { seedCatalogSheets(*m_cloud); }
    // The overlays are dismissed and their queued work is run while the screen they were opened
    // from still exists. Only then is the screen destroyed and the light theme restored.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        processQueued();
        m_screen.reset();
        core::applyAppTheme(false);
    }
    void cleanupTestCase() {
        m_ctx.reset();
        m_cloud.reset();
    }

    // ---- category sheet ----

    void addCategoryThroughTheSheet() {
        open();
        QVERIFY(click(QStringLiteral("addCategoryButton"), m_screen.get()));
        auto *name = waitForWidget<QLineEdit>("categoryNameField");
        QVERIFY(name);
        QVERIFY(!find("categoryDelete"));  // a new category cannot be deleted
        QCOMPARE(labelText("sheetTitle"), QString("Dodaj kategoriju"));
        // The spaces around the name are typed on purpose: the stored name is "Obrve" and the id
        // made from it is "obrve".
        QTest::keyClicks(name, "  Obrve ");
        // A new category starts as active, so one click turns the switch off.
        QVERIFY(click(find("categoryActive")));
        QVERIFY(click(find("categorySave")));
        QVERIFY(waitFor([&] { return listPart(*m_cloud, "categories").contains("obrve"); }));
        // Waited for separately, because the category being in the map does not yet mean that its
        // flag has been stored.
        QVERIFY(waitFor([&] {
            return listPart(*m_cloud, "categories").value("obrve").toMap().value("isActive") == QVariant(false);
        }));
        const QVariantMap obrve = listPart(*m_cloud, "categories").value("obrve").toMap();
        QCOMPARE(obrve.value("name").toString(), QString("Obrve"));
        // The sheet closes by itself after a successful save, and the screen then shows the new
        // category without being opened again.
        QVERIFY(waitFor([] { return !overlayOpen("categoryFormOverlay"); }));
        QVERIFY(waitFor([&] { return findWidget(QStringLiteral("categoryName:obrve"), m_screen.get()) != nullptr; }));
    }

    void editAndDeleteACategory() {
        open();
        QVERIFY(click(QStringLiteral("editCategory:nokti"), m_screen.get()));
        auto *name = waitForWidget<QLineEdit>("categoryNameField");
        QVERIFY(name);
        QCOMPARE(name->text(), QString("Nokti"));
        QCOMPARE(labelText("sheetTitle"), QString("Uredi kategoriju"));
        // Simulated keys add to the text already there, so the old name is cleared first.
        name->clear();
        QTest::keyClicks(name, "Manikir");
        QVERIFY(click(find("categorySave")));
        QVERIFY(waitFor([&] {
            return listPart(*m_cloud, "categories").value("nokti").toMap().value("name") == QVariant("Manikir");
        }));
        QVERIFY(
            !listPart(*m_cloud, "categories").value("nokti").toMap().contains("isActive"));  // the flag did not change
        QVERIFY(waitFor([] { return !overlayOpen("categoryFormOverlay"); }));

        // Deleting asks with the trimmed name; "Odustani" leaves it, "Obriši" removes it.
        QVERIFY(waitFor([&] { return findWidget(QStringLiteral("editCategory:kosa"), m_screen.get()) != nullptr; }));
        QVERIFY(click(QStringLiteral("editCategory:kosa"), m_screen.get()));
        name = waitForWidget<QLineEdit>("categoryNameField");
        QVERIFY(name);
        // The spaces exist only in the field and are never saved; they show that the question
        // quotes the name as typed, trimmed to "Kosa".
        name->setText("  Kosa  ");
        QVERIFY(click(find("categoryDelete")));
        QVERIFY(waitForWidget("dialogAction_cancel"));
        // The question is recognised by its full text among the labels of the active window.
        // Without an active window the list is empty and the check fails instead of dereferencing
        // null.
        bool quoted = false;
        for (QLabel *l :
             QApplication::activeWindow() ? QApplication::activeWindow()->findChildren<QLabel *>() : QList<QLabel *>())
            quoted = quoted ||
                     l->text() == QString::fromUtf8("Kategorija \"Kosa\" i sve usluge unutar nje će biti obrisane.");
        QVERIFY(quoted);
        QVERIFY(click("dialogAction_cancel"));
        // Waits until pending work is done before looking, since a deletion sent by mistake could
        // otherwise arrive after the check.
        QVERIFY(settle(m_ctx->context().firestore(), &m_ctx->context().auth()));
        QVERIFY(listPart(*m_cloud, "categories").contains("kosa"));
        QVERIFY(click(find("categoryDelete")));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(waitFor([&] { return !listPart(*m_cloud, "categories").contains("kosa"); }));
        // Read without another wait, so the service has to disappear in the same write as its
        // category.
        QVERIFY(!listPart(*m_cloud, "services").contains("sisanje"));
        QVERIFY(waitFor([] { return !overlayOpen("categoryFormOverlay"); }));
    }

    // An empty message stands for a name that is accepted. Three blanks count as no name at all,
    // one letter is too short, 40 letters are the longest accepted name and 41 are too many.
    void categoryNameLengths_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks") << "   "
                                << "Unesi naziv kategorije";
        QTest::newRow("one") << "K"
                             << "Naziv je prekratak";
        QTest::newRow("forty") << QString(40, 'k') << "";
        QTest::newRow("forty-one") << QString(41, 'k') << QString::fromUtf8("Naziv je predugačak");
    }
    void categoryNameLengths() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Declared before the closing guard because the sheet's callback writes into it; the guard
        // closes the sheet while this list still exists.
        QStringList saved;
        QWidget host;
        host.resize(700, 700);
        host.show();
        // No initial name means a new category. The sheet stands alone here, so the test sees
        // exactly what it passes to its save callback.
        auto *sheet = new CategoryFormSheet(m_ctx->context().localizations(), std::nullopt, QString(), true,
                                            [&saved](QString name, bool) -> QCoro::Task<> {
                                                // The name is stored before the inner coroutine is
                                                // created, and that coroutine captures nothing, so
                                                // no task depends on the lambda or its reference to
                                                // the list.
                                                saved << name;
                                                return []() -> QCoro::Task<> { co_return; }();
                                            });
        CloseOverlaysOnExit closeOnExit;
        CategoryFormSheet::open(&host, sheet);
        auto *name = waitForWidget<QLineEdit>("categoryNameField");
        QVERIFY(name);
        // All 41 letters reach the field: it does not cut the text off at the limit but reports it
        // on saving.
        QTest::keyClicks(name, typed);
        QVERIFY(click(find("categorySave")));
        QCOMPARE(labelText("categoryNameError"), message);
        // Checked right after the click, without a wait, so an accepted name must reach the
        // callback during the click itself. A refused one must not reach it at all.
        QCOMPARE(saved.size(), message.isEmpty() ? 1 : 0);
    }

    void busyThenFailedSaveKeepsTheSheet() {
        QWidget host;
        host.resize(700, 700);
        host.show();
        bool running = false;
        // An existing category with a delete callback, so the delete button is there to be checked
        // while the save runs.
        auto *sheet = new CategoryFormSheet(
            m_ctx->context().localizations(), QString("Kosa"), "kosa", true,
            [&running](QString, bool) { return slowFailure(&running); },
            [] { return []() -> QCoro::Task<> { co_return; }(); });
        CloseOverlaysOnExit closeOnExit;
        CategoryFormSheet::open(&host, sheet);
        auto *save = waitForWidget<QPushButton>("categorySave");
        QVERIFY(save);
        // Changed before the save so that the failure has an unsaved value to preserve.
        QVERIFY(click(find("categoryActive")));
        QVERIFY(click(save));
        // The flag shows that the save has started; the checks below must run before its pause
        // ends.
        QVERIFY(waitFor([&] { return running; }));
        QVERIFY(platform::isButtonBusy(save));
        // Deleting is blocked while a save is running, and the button comes back once the save has
        // failed.
        QVERIFY(!find<QPushButton>("categoryDelete")->isEnabled());
        // The flag falls just before the error is thrown, so it alone does not show that the sheet
        // has dealt with the failure. The busy mark has to be gone as well.
        QVERIFY(waitFor([&] { return !running && !platform::isButtonBusy(save); }));
        QVERIFY(find<QPushButton>("categoryDelete")->isEnabled());
        QVERIFY(overlayOpen("categoryFormOverlay"));
        QVERIFY(!find<platform::Switch>("categoryActive")->isChecked());  // the switch stays where it was put
        // The message belongs to the sheet that failed. It is the fixed "Greška: " followed by the
        // text of the thrown error.
        auto *bar = platform::Snackbar::current(sheet);
        QVERIFY(bar);
        QCOMPARE(bar->text(), QString::fromUtf8("Greška: Nije uspjelo"));
    }

    // ---- service sheet ----

    void addServiceThroughTheSheet() {
        open();
        QVERIFY(click(QStringLiteral("addService:nokti"), m_screen.get()));
        auto *name = waitForWidget<QLineEdit>("serviceNameField");
        QVERIFY(name);
        // A service that is not stored yet offers no deletion.
        QVERIFY(!find("serviceDelete"));
        QTest::keyClicks(name, "Pedikir");
        QTest::keyClicks(find("serviceDurationField"), "45");
        // The decimal comma is accepted: "12,5" is stored as the number 12.5.
        QTest::keyClicks(find("servicePriceField"), "12,5");
        // Uses tap() because the save button can lie below the visible part of the sheet.
        QVERIFY(tap("serviceSave"));
        QVERIFY(waitFor([&] { return listPart(*m_cloud, "services").contains("pedikir"); }));
        const QVariantMap s = listPart(*m_cloud, "services").value("pedikir").toMap();
        // Nothing on the sheet was chosen for this; the category comes from the block whose add
        // button was pressed.
        QCOMPARE(s.value("categoryId").toString(), QString("nokti"));
        QCOMPARE(s.value("durationMin").toInt(), 45);
        QCOMPARE(s.value("price").toDouble(), 12.5);
        QVERIFY(waitFor([] { return !overlayOpen("serviceFormOverlay"); }));
    }

    // Editing: the stored values in the fields; "Pribor" off saves no equipment; the template stays.
    void editServiceThroughTheSheet() {
        open();
        QVERIFY(click(QStringLiteral("editService:sisanje"), m_screen.get()));
        auto *price = waitForWidget<QLineEdit>("servicePriceField");
        QVERIFY(price);
        // The field shows the stored 15.5 with two decimals.
        QCOMPARE(price->text(), QString("15.50"));
        QCOMPARE(find<QLineEdit>("serviceDurationField")->text(), QString("30"));
        // Both switches are on because of the stored service: its manual flag is true and its
        // equipment list is not empty. The number on the button counts the chosen items.
        QVERIFY(toggleOn("manualOnly") && toggleOn("equipment"));
        QCOMPARE(find<QPushButton>("equipmentButton")->text(), QString("Pribor (1)"));
        // Turning the switch off removes the button at once, and the save below then stores no
        // equipment.
        QVERIFY(tap("toggle_equipment"));
        QVERIFY(!find("equipmentButton"));
        find<QLineEdit>("serviceDurationField")->clear();
        QVERIFY(tap("serviceSave"));
        // An emptied duration removes the key from the service instead of storing a zero.
        QVERIFY(
            waitFor([&] { return !listPart(*m_cloud, "services").value("sisanje").toMap().contains("durationMin"); }));
        const QVariantMap s = listPart(*m_cloud, "services").value("sisanje").toMap();
        QVERIFY(s.value("equipmentIds").toList().isEmpty());
        // The manual switch was not touched, so its stored value has to survive the save.
        QVERIFY(s.value("manualOnly").toBool());
        const auto inventory = m_cloud->read(kSheetsInventory);
        QVERIFY(inventory->fields.value("templates").toMap().contains("sisanje"));
        QVERIFY(waitFor([] { return !overlayOpen("serviceFormOverlay"); }));
    }

    // A refusal of the controller comes back as a snack bar and the sheet stays with its values.
    void refusedSaveKeepsTheSheet() {
        open();
        QVERIFY(click(QStringLiteral("addService:kosa"), m_screen.get()));
        auto *name = waitForWidget<QLineEdit>("serviceNameField");
        QVERIFY(name);
        QTest::keyClicks(name, "Feniranje");
        // The field itself lets a zero through, and the controller is what refuses it. This takes
        // the test past the sheet's own checks to an error that comes back from saving.
        QTest::keyClicks(find("serviceDurationField"), "0");
        QVERIFY(tap("serviceSave"));
        QVERIFY(waitFor([&] { return platform::Snackbar::current(name) != nullptr; }));
        QCOMPARE(platform::Snackbar::current(name)->text(),
                 QString::fromUtf8("Greška: Invalid argument(s): Trajanje mora biti veće od 0."));
        QVERIFY(overlayOpen("serviceFormOverlay"));
        QCOMPARE(name->text(), QString("Feniranje"));
        // The button is released after the refusal, so the user can correct the value and try
        // again.
        QVERIFY(waitFor([&] { return !platform::isButtonBusy(find<QPushButton>("serviceSave")); }));
        QVERIFY(!listPart(*m_cloud, "services").contains("feniranje"));
    }

    void sheetFieldsAndSwitches() {
        QWidget host;
        host.resize(900, 1000);
        host.show();
        // Collects what the sheet hands over. It stays empty as long as the sheet refuses, so it
        // proves both the refusals and the final values.
        QList<ServiceFormPayload> submitted;
        ServiceFormPayload initial;
        initial.name = "Farbanje";
        // Starts with segmentation on and one segment, so there is something to lose when the
        // other switches are turned.
        initial.segmentedEnabled = true;
        initial.segments = {placedSegment("a", 0)};
        auto *sheet = new ServiceFormSheet(m_ctx->context(), {}, {}, true, initial, QString("kosa"),
                                           [&submitted](ServiceFormPayload p) {
                                               submitted << p;
                                               return done();
                                           });
        CloseOverlaysOnExit closeOnExit;
        ServiceFormSheet::open(&host, sheet);
        QVERIFY(waitForWidget("serviceNameField"));
        QCOMPARE(find<QPushButton>("segmentsButton")->text(), QString("Segmenti (1)"));
        // "Dualna" on turns segmentation off and drops the segments; "Ručna" on turns "Dualna" off.
        QVERIFY(tap("toggle_dualEmployee"));
        QVERIFY(!toggleOn("segmented") && toggleOn("dualEmployee"));
        QVERIFY(!find("segmentsButton"));
        QVERIFY(tap("toggle_manualOnly"));
        QVERIFY(!toggleOn("dualEmployee") && toggleOn("manualOnly"));
        // Invalid fields show their messages and nothing is handed over.
        find<QLineEdit>("serviceNameField")->setText("S");
        // The field was empty, so the typed text is the whole value; 1441 is above the longest
        // duration the sheet accepts.
        QTest::keyClicks(find("serviceDurationField"), "1441");
        QVERIFY(tap("serviceSave"));
        QCOMPARE(labelText("serviceNameError"), QString("Naziv je prekratak"));
        QCOMPARE(labelText("serviceDurationError"), QString::fromUtf8("Previše"));
        QVERIFY(submitted.isEmpty());
        // Name and duration are made valid first, so that the questionnaire is the only reason
        // left for a refusal.
        find<QLineEdit>("serviceNameField")->setText("Farbanje");
        find<QLineEdit>("serviceDurationField")->setText("60");
        // The questionnaire on without questions is refused.
        QVERIFY(tap("toggle_questionnaire"));
        QCOMPARE(find<QPushButton>("questionnaireButton")->text(), QString("Upitnik"));
        QVERIFY(tap("serviceSave"));
        QVERIFY(waitFor([&] { return platform::Snackbar::current(sheet) != nullptr; }));
        QCOMPARE(platform::Snackbar::current(sheet)->text(),
                 QString("Dodaj barem jedno pitanje i jedan odgovor za upitnik."));
        QVERIFY(submitted.isEmpty());
        // Removes the message about the questionnaire before the next attempt, which is expected
        // to succeed.
        platform::Snackbar::clear(sheet);
        // Switching the questionnaire off again lifts the refusal; no question has to be added.
        QVERIFY(tap("toggle_questionnaire"));
        QVERIFY(tap("serviceSave"));
        QVERIFY(waitFor([&] { return !submitted.isEmpty(); }));
        const ServiceFormPayload p = submitted.first();
        QCOMPARE(p.durationMin, std::optional<int>(60));
        // The price field was left empty, which is handed over as an explicit wish to clear the
        // price. The segments list is empty because turning "Dualna" on dropped its one entry.
        QVERIFY(p.manualOnly && !p.dualEmployee && !p.segmentedEnabled && p.segments.isEmpty() && p.clearPrice);
        QCOMPARE(p.categoryId, std::optional<QString>("kosa"));
    }

    // ---- sub-editors ----

    void segmentsEditor() {
        QWidget host;
        host.resize(800, 800);
        host.show();
        // Two layers of optional: the outer one is filled when the editor has closed, the inner
        // one says whether it returned a list. The test can so tell an editor that is still open
        // from one that returned nothing.
        std::optional<std::optional<QList<ServiceSegment>>> result;
        // The lambda captures nothing and takes pointers as parameters. A coroutine copies its
        // parameters into its own frame, whereas captures would live in the lambda object and
        // could be gone when the coroutine resumes.
        auto run = [](QWidget *h, std::optional<std::optional<QList<ServiceSegment>>> *out) -> QCoro::Task<> {
            auto editing = showServiceSegmentsEditor(
                h, {placedSegment("five", 5), placedSegment("two", 2, ServiceSegment::kPassive),
                    placedSegment("none", std::nullopt)});
            *out = co_await std::move(editing);
        };
        CloseOverlaysOnExit closeOnExit;
        // A QCoro task starts at once and carries on when the returned object is dropped. It runs
        // up to the open editor and fills the result later, when the editor is closed.
        run(&host, &result);
        auto *list = waitForWidget<platform::ReorderableList>("segmentsList");
        QVERIFY(list);
        // Handed over as five, two, none and shown sorted by position, with the segment that has
        // no position in front.
        QCOMPARE(list->ids(), QStringList({"none", "two", "five"}));
        QCOMPARE(labelText("segmentSubtitle:two"), QString::fromUtf8("Pasivni · 10 min"));
        // A new segment through the segment editor, after its refusals.
        QVERIFY(click(onTop("dialogAction_addSegment")));
        auto *name = waitForWidget<QLineEdit>("segmentNameField");
        QVERIFY(name);
        // Saving an empty form reports both fields at the same time and keeps the editor open.
        QVERIFY(click(onTop("dialogAction_save")));
        QCOMPARE(labelText("segmentNameError"), QString("Unesi naziv segmenta"));
        QCOMPARE(labelText("segmentDurationError"), QString("Unesi trajanje > 0"));
        QTest::keyClicks(name, "Pranje kose");
        QTest::keyClicks(find("segmentDurationField"), "15");
        QVERIFY(click(onTop("dialogAction_save")));
        // The list is found again on each try, since adding a segment may rebuild it; 3 segments
        // and the new one make 4.
        QVERIFY(waitFor([&] {
            auto *l = findWidget<platform::ReorderableList>("segmentsList");
            return l && l->count() == 4;
        }));
        QVERIFY(click("removeSegment:two"));
        QVERIFY(waitFor([&] {
            auto *l = findWidget<platform::ReorderableList>("segmentsList");
            return l && l->count() == 3;
        }));
        // With the segment editor closed, the newest dialog is the list of segments again, so this
        // save ends the whole editing.
        QVERIFY(click(onTop("dialogAction_save")));
        QVERIFY(waitFor([&] { return result.has_value(); }));
        QVERIFY(result->has_value());
        // The first dereference opens the "has closed" layer, the second the "returned a list"
        // layer; both were checked above.
        const QList<ServiceSegment> got = **result;
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].id, QString("none"));
        QCOMPARE(got[1].id, QString("five"));
        // The id starts with the name in lower case with hyphens for spaces, followed by a further
        // part that the test leaves open.
        QVERIFY(got[2].id.startsWith("pranje-kose-"));
        // The positions are numbered anew from the final order: "none" had none and gets 0, "five"
        // had 5 and gets 1, the new segment gets 2.
        for (int i = 0; i < got.size(); ++i) QCOMPARE(got[i].position, std::optional<int>(i));
        QCOMPARE(got[2].durationMin, 15);
    }

    void questionnaireFromTheSheet() {
        QWidget host;
        host.resize(1000, 1000);
        host.show();
        QList<ServiceFormPayload> submitted;
        auto *sheet = new ServiceFormSheet(m_ctx->context(), {}, {}, false, std::nullopt, QString("kosa"),
                                           [&submitted](ServiceFormPayload p) {
                                               submitted << p;
                                               return done();
                                           });
        CloseOverlaysOnExit closeOnExit;
        ServiceFormSheet::open(&host, sheet);
        QVERIFY(waitForWidget("serviceNameField"));
        QVERIFY(tap("toggle_questionnaire"));
        QVERIFY(tap("questionnaireButton"));
        // Waits until the questionnaire editor lies on top of the service sheet, so that the
        // lookups that follow meet both overlays in their final state.
        QVERIFY(overlaysAre(2));
        QVERIFY(tap(waitForWidget("addQuestion")));
        auto *text = waitForWidget<QLineEdit>("questionText");
        QVERIFY(text);
        QTest::keyClicks(text, "Duga kosa?");
        QVERIFY(click(onTop("dialogAction_save")));  // the one answer is still empty
        // The refusal appears on the editor, which is the newest overlay, and not on the sheet
        // beneath it.
        QVERIFY(waitFor([] {
            auto *bar = platform::Snackbar::current(platform::ModalOverlay::openOverlays().last());
            return bar && bar->text() == QString("Pitanje 1 mora imati barem jedan odgovor.");
        }));
        QTest::keyClicks(find("answerText"), "Da");
        QVERIFY(click(onTop("dialogAction_save")));
        // The count on the sheet's button shows that the saved list has come back from the editor,
        // although the service itself has not been saved yet.
        QVERIFY(waitFor([&] { return find<QPushButton>("questionnaireButton")->text() == QString("Upitnik (1)"); }));
        // Cancelling after changes keeps the sheet's list.
        QVERIFY(tap("questionnaireButton"));
        // Adds a second question and then cancels. Had the editor changed the sheet's own list
        // instead of a copy, the button would now say 2.
        QVERIFY(tap(waitForWidget("addQuestion")));
        QVERIFY(click(onTop("dialogAction_cancel")));
        QVERIFY(processQueued());
        QCOMPARE(find<QPushButton>("questionnaireButton")->text(), QString("Upitnik (1)"));
    }

    void equipmentPickerAndTemplateBuilder() {
        QWidget host;
        host.resize(900, 900);
        host.show();
        ServiceEquipmentItem lampa{"lampa", "Lampa", 2, true, 0, std::nullopt, std::nullopt};
        ServiceEquipmentItem stara{"stara", "Stara lampa", 1, false, 1, std::nullopt, std::nullopt};
        ServiceEquipmentItem fen{"fen", "Fen", 3, true, 2, std::nullopt, std::nullopt};
        // As with the segments, the outer layer says that the picker has closed and the inner one
        // that it returned a choice.
        std::optional<std::optional<QStringList>> picked;
        auto pick = [](QWidget *h, QList<ServiceEquipmentItem> items,
                       std::optional<std::optional<QStringList>> *out) -> QCoro::Task<> {
            // The inactive item is passed in as already chosen, to see whether a choice that
            // cannot be displayed gets lost.
            auto picking = showEquipmentPicker(h, items, {"stara"});
            *out = co_await std::move(picking);
        };
        CloseOverlaysOnExit closeOnExit;
        pick(&host, {lampa, stara, fen}, &picked);
        QVERIFY(waitForWidget("equipmentChoice:lampa"));
        QVERIFY(!find("equipmentChoice:stara"));  // inactive: not offered, yet kept
        QWidget *fenBox = find("equipmentChoice:fen");
        QVERIFY(click(fenBox, Qt::LeftButton, QPoint(8, fenBox->height() / 2)));  // on the box
        QVERIFY(click(onTop("dialogAction_save")));
        QVERIFY(waitFor([&] { return picked.has_value(); }));
        // The earlier choice stays in front and the new one is added behind it, even though
        // "stara" never appeared in the picker.
        QCOMPARE(**picked, QStringList({"stara", "fen"}));

        std::optional<std::optional<QList<ServiceResourceField>>> built;
        auto build = [](QWidget *h, QList<ServiceResourceField> library,
                        std::optional<std::optional<QList<ServiceResourceField>>> *out) -> QCoro::Task<> {
            auto building = showServiceTemplateBuilder(h, {}, library);
            *out = co_await std::move(building);
        };
        ServiceResourceField boja{"boja", "Boja", "text", std::nullopt, 0, {}};
        // A second guard is needed because "built" is declared after the first one and would be
        // destroyed before it. This guard closes the builder while "built" is still there.
        CloseOverlaysOnExit closeBuilderOnExit;
        build(&host, {boja}, &built);
        // The first field comes from the inventory library, the second is typed by hand, so both
        // ways of adding end up in one template.
        QVERIFY(click(waitForWidget("templateFromInventory")));
        QVERIFY(click(waitForWidget("inventoryChoice:boja")));
        QVERIFY(waitForWidget("templateField_0"));
        // Waits until the choice dialog has closed and only the builder is left, before the next
        // button is pressed.
        QVERIFY(overlaysAre(1));
        QVERIFY(click("templateCustomText"));
        auto *custom = waitForWidget<QLineEdit>("customFieldName");
        QVERIFY(custom);
        QTest::keyClicks(custom, "Napomena");
        QVERIFY(click(onTop("dialogAction_add")));
        QVERIFY(waitForWidget("templateField_1"));
        QVERIFY(overlaysAre(1));
        QVERIFY(click(onTop("dialogAction_save")));
        QVERIFY(waitFor([&] { return built.has_value(); }));
        QVERIFY(built->has_value());
        const QList<ServiceResourceField> fields = **built;
        QCOMPARE(fields.size(), 2);
        // A field taken from the inventory remembers the id of the item it came from.
        QCOMPARE(fields[0].sourceInventoryId, std::optional<QString>("boja"));
        QCOMPARE(fields[1].label, QString("Napomena"));
        // The typed field was added second, so it gets position 1.
        QCOMPARE(fields[1].position, std::optional<int>(1));
    }

    // The screen's quick questionnaire action saves at once: an emptied list turns it off.
    void quickQuestionnaireSavesAtOnce() {
        const QVariantMap question{
            {"id", "q1"}, {"text", "Duga kosa?"}, {"answers", QVariantList{QVariantMap{{"id", "a1"}, {"text", "Da"}}}}};
        // Changes one service within a copy of the stored document and writes the whole document
        // back, so the categories and the equipment stay as they were seeded.
        QVariantMap services = listPart(*m_cloud, "services");
        QVariantMap s = services.value("sisanje").toMap();
        s.insert("questionnaireEnabled", true);
        s.insert("questionnaire", QVariantList{question});
        services.insert("sisanje", s);
        QVariantMap doc = m_cloud->read(kSheetsList)->fields;
        doc.insert("services", services);
        m_cloud->seed(kSheetsList, doc);
        open();
        // The questionnaire is in place before the screen opens, so the quick action has a
        // question to remove.
        QVERIFY(waitForWidget("questionnaire:sisanje", m_screen.get()));
        QVERIFY(click(QStringLiteral("questionnaire:sisanje"), m_screen.get()));
        QVERIFY(waitForWidget("removeQuestion"));
        QVERIFY(overlaysAre(1));
        QVERIFY(click(onTop("removeQuestion")));
        // Saving has to wait until the question's row has gone, so that the list handed over is
        // the empty one.
        QVERIFY(waitFor([] { return !findWidget("questionText"); }));
        QVERIFY(click(onTop("dialogAction_save")));
        // No service sheet is involved: the editor's save goes straight to the document. The
        // switch was never touched, so the flag turns false because of the empty list alone.
        QVERIFY(waitFor([&] {
            return !listPart(*m_cloud, "services").value("sisanje").toMap().value("questionnaireEnabled").toBool();
        }));
        QVERIFY(listPart(*m_cloud, "services").value("sisanje").toMap().value("questionnaire").toList().isEmpty());
    }

    void pictures_data() { addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        // Set before the screen is built, so both the screen and the sheets opened from it take on
        // the look of this row.
        core::applyAppTheme(dark);
        open();
        QVERIFY(click(QStringLiteral("editCategory:kosa"), m_screen.get()));
        QVERIFY(waitForWidget("categoryNameField"));
        QVERIFY(processQueued());
        QVERIFY(!savePicture(m_screen.get(), dark ? "services_category_sheet_dark" : "services_category_sheet_light")
                     .isEmpty());
        // The category sheet must be gone before the service sheet opens, or the second picture
        // would show both.
        platform::ModalOverlay::dismissAll();
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
        QVERIFY(click(QStringLiteral("editService:sisanje"), m_screen.get()));
        QVERIFY(waitForWidget("serviceNameField"));
        // Opens the optional parts of the sheet so that the picture includes their fields; the
        // queued layout work runs before it is taken.
        QVERIFY(tap("toggle_segmented"));
        QVERIFY(tap("toggle_details"));
        QVERIFY(processQueued());
        QVERIFY(!savePicture(m_screen.get(), dark ? "services_service_sheet_dark" : "services_service_sheet_light")
                     .isEmpty());
    }
};

ZD_REGISTER_TEST(TestServicesSheets)
#include "shared/base/business_path.h"
#include "tst_services_sheets.moc"
