// The screens of the home page's entries on the real backend: the staff access page and its
// sheet, the reviews page and its reply sheet, the announcement dialog, the problem report sheet
// and the delete account page; what each shows and writes, and their pictures in both looks.

#include "features/home/access/add_access_page.h"
#include "features/home/access/edit_access_sheet.h"
#include "features/home/account/delete_account_page.h"
#include "features/home/announcement/owner_broadcast_dialog.h"
#include "features/home/home_simple_ui.h"
#include "features/home/reviews/owner_reviews_page.h"
#include "features/home/support/general_issue_sheet.h"
#include "features/home/support/support_report_doc.h"

#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "platform/desktop/url_launcher.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/desk_app.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

using namespace testsupport;

namespace {

// Opens real pages, sheets and dialogs against a test cloud, finds their widgets by object name,
// types and clicks as a user would, then compares the texts shown and the documents stored. The
// first class shares one cloud and one signed-in owner; init() seeds the documents again and
// cleanup() closes overlays before the page goes. Work runs asynchronously, so after a click the
// tests wait for a condition and read the result afterwards. The second class instead starts a
// whole desk for each row and checks that a home entry leads to its screen.
const QString kAlone = QStringLiteral("amra.hodzic@salon.ba");
// Seeded with an entry for kBeta as well as kAlpha, while kAlone has kAlpha alone. That difference
// decides whether the edit sheet lets the name be changed.
const QString kTwo = QStringLiteral("marko@salon.ba");

// The display name and flow stay the same whatever the path, so an entry for kBeta is also called
// "Salon Alfa".
QVariantMap entryOf(const QString &path, const QString &role, const QVariantMap &granted = {{"calendar", true}}) {
    return {{"businessPath", path}, {"displayName", "Salon Alfa"}, {"flow", "slots"}, {"role", role},
            {"active", true},       {"grantedFeatures", granted}};
}

// assignedBusinesses is derived from the entries, so the two lists agree: entries for kBeta and
// kAlpha give exactly those two paths in that order.
QVariantMap person(const QString &email, const QString &first, const QString &last, const QVariantList &entries) {
    QVariantList assigned;
    for (const QVariant &e : entries) assigned << e.toMap().value("businessPath");
    return {{"email", email},          {"firstName", first}, {"lastName", last},
            {"phone", "+38765123456"}, {"active", true},     {"assignedBusinesses", assigned},
            {"accessLevels", entries}};
}

// The role changes just this context. The signed-in account stays kOwner, so a test can show a
// page as another role without a second sign-in.
core::StoreContext alpha(const QString &role = "owner") {
    core::StoreContext s;
    s.businessPath = kAlpha;
    s.role = role;
    s.flow = "slots";
    s.businessName = "Salon Alfa";
    return s;
}

QString labelText(const QString &name, QWidget *root = nullptr) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QString("<none>");
}

// An empty string means that no bar is up, so this can be polled until the expected text appears.
QString snackText(QWidget *w) {
    auto *bar = platform::Snackbar::current(w);
    return bar ? bar->text() : QString();
}

// A click on a widget of a scrolled page, scrolled into view once its layout has settled.
bool tap(QWidget *w) {
    // A lookup that found nothing ends as a failed check in the caller instead of a crash.
    if (!w) return false;
    processQueued();
    // Climbs through all ancestors, so a widget inside nested scroll areas is brought into view in
    // each of them.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) area->ensureWidgetVisible(w, 20, 20);
    processQueued();
    // The click is made only if the widget is wholly visible after scrolling; a cut-off one gives
    // false.
    return shownWhole(w) && click(w);
}

// A document that does not exist reads as an empty map, so lookups in it give invalid values and
// the comparison in the test fails.
QVariantMap stored(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}

// A launcher with no mail program: nothing can be opened.
class NoMailLauncher : public platform::UrlLauncher {
public:
    QList<QUrl> asked;

protected:
    // Records the URL before refusing it, so a test can check both what was asked for and how the
    // page reports the refusal.
    bool open(const QUrl &url) override {
        asked << url;
        return false;
    }
};

}  // namespace

class TestStaffScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<TestContext> m_ctx;
    // The page currently under test. Declared last, so it is destroyed before the context it was
    // built on.
    std::unique_ptr<QWidget> m_page;

    // The new page is built before reset() deletes the previous one. The returned reference holds
    // until the next open() or cleanup(), so a test that opens a second page must stop using the
    // first.
    template <class Page, class... Args>
    Page &open(Args &&...args) {
        auto *page = new Page(m_ctx->context(), std::forward<Args>(args)...);
        m_page.reset(page);
        page->resize(kWindowFirstSize);
        page->show();
        return *page;
    }
    home::AddAccessPage &openAccess(const QString &role = "owner") {
        auto &page = open<home::AddAccessPage>(alpha(role));
        // The result of the wait is not checked here; a load still running after ten seconds shows
        // up in the caller's own checks.
        waitFor([&] { return !page.isLoading(); }, 10000);
        processQueued();
        return page;
    }
    home::OwnerReviewsPage &openReviews() {
        auto &page = open<home::OwnerReviewsPage>(alpha());
        // Loading also ends when the load fails, so this serves the error test as well.
        waitFor([&] { return !page.isLoading(); }, 10000);
        processQueued();  // new rows show once the event loop has run
        return page;
    }

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        // The owner's own features are what the access page later offers for granting: calendar,
        // clients and reports.
        addOwner(*m_cloud, kOwner, {entryOf(kAlpha, "owner")}, true,
                 {{"firstName", "Vlasnik"},
                  {"lastName", "Salona"},
                  {"assignedBusinesses", QVariantList{kAlpha}},
                  {"features", QVariantMap{{"calendar", true}, {"clients", true}, {"reports", true}}}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    void init() {
        // A picture test may have left the dark look on, and the look outlives its page.
        core::applyAppTheme(false);
        // Runs before each test and each data row, so a flag switched off or a reply sent by an
        // earlier one is overwritten. In the batch, r1 dates from 10 March 2025 and r2 from 3
        // March, which puts r1 first on the page.
        m_cloud->seedAll(
            {{"owners/" + kAlone,
              person(kAlone, "Amra", "Hodžić", {entryOf(kAlpha, "manager", {{"calendar", true}, {"reports", true}})})},
             {"owners/" + kTwo,
              person(kTwo, "Marko", "Petrović", {entryOf(kBeta, "owner"), entryOf(kAlpha, "employee")})},
             {kAlpha + "/meta/reviews_meta",
              {{"averageRating", 4.25}, {"totalReviews", qint64(7)}, {"latestBatch", qint64(1)}}},
             {kAlpha + "/meta/reviews_batch_1",
              {{"items",
                QVariantMap{
                    {"a", QVariantMap{{"reviewId", "r1"},
                                      {"clientName", "Ana Marić"},
                                      {"text", "Odlično!"},
                                      {"averageRating", 4.7},
                                      {"serviceRating", qint64(5)},
                                      {"professionalismRating", qint64(5)},
                                      {"ambienceRating", qint64(4)},
                                      {"createdAt", QVariant::fromValue(docs::Timestamp::fromMillis(1741600000000))}}},
                    {"b",
                     QVariantMap{{"reviewId", "r2"},
                                 {"text", "Dobro."},
                                 {"hasReply", true},
                                 {"replyText", " "},
                                 {"createdAt", QVariant::fromValue(docs::Timestamp::fromMillis(1741000000000))}}}}}}}});
        // These are the accounts the access page tests create, stored under the trimmed,
        // lower-case address. Left in place, they would turn up in the list of the next test.
        m_cloud->commit({docs::WriteBuilder::remove("owners/nova@salon.ba"),
                         docs::WriteBuilder::remove("owners/a@b.ba"), docs::WriteBuilder::remove("owners/a.b@")});
    }
    // Overlays are dismissed and the event loop is run while the page still exists, so whatever
    // waits on them can finish before its widgets are deleted. m_page is null after a test that
    // built its sheet on the stack.
    void cleanup() {
        if (m_page) platform::Snackbar::clear(m_page.get());
        platform::ModalOverlay::dismissAll();
        processQueued();
        m_page.reset();
        processQueued();
    }
    void cleanupTestCase() {
        m_ctx.reset();
        m_cloud.reset();
    }

    void staffPageRefusesOtherRoles() {
        // The context says manager although the account is an owner, so the page goes by the role
        // it is given.
        auto &page = openAccess("manager");
        QCOMPARE(labelText("addAccessRefusal", &page), QString("Nemaš pravo pristupa ovoj stranici."));
        QVERIFY(!findWidget<QWidget>("addAccessAppBar", &page));
        QVERIFY(!findWidget<QWidget>("addAccessForm", &page));
    }

    // An empty problem marks an address that has to be accepted and stored.
    void staffPageChecksTheAddress_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("problem");
        // The check is loose on purpose of this row: nothing at all follows the at sign, and the
        // address still passes.
        QTest::newRow("dot before the at sign") << "a.b@"
                                                << "";
        QTest::newRow("blanks and capitals") << " A@B.BA "
                                             << "";
        QTest::newRow("no at sign") << "ab"
                                    << "Neispravan email";
        // The address becomes the document's id under "owners", and a slash there would split it
        // into two path segments.
        QTest::newRow("slash") << "a/b@c.d"
                               << "Neispravan email";
        QTest::newRow("two at signs") << "a@@b.c"
                                      << "Neispravan email";
        QTest::newRow("empty") << ""
                               << "Unesi email";
    }
    void staffPageChecksTheAddress() {
        QFETCH(QString, email);
        QFETCH(QString, problem);
        auto &page = openAccess();
        QVERIFY(typeText("addAccessEmail", email, &page));
        // Both names are filled in, so the address is the one thing that can hold up the save.
        QVERIFY(typeText("addAccessFirstName", "Nova", &page));
        QVERIFY(typeText("addAccessLastName", "Osoba", &page));
        QVERIFY(tap(findWidget<QPushButton>("addAccessSave", &page)));
        if (!problem.isEmpty()) {
            QCOMPARE(labelText("addAccessEmailError", &page), problem);
            // The refusal comes before any saving has begun, so there is nothing to wait for.
            QVERIFY(!page.isSaving());
            return;
        }
        // A save is followed by a reload of the list, and both must be over before the document is
        // read.
        QVERIFY(waitFor([&] { return !page.isSaving() && !page.isLoading(); }, 10000));
        const QString id = email.trimmed().toLower();
        QCOMPARE(stored(*m_cloud, "owners/" + id).value("email").toString(), id);
        QVERIFY(!findWidget<QLabel>("addAccessEmailError", &page));  // shown only with a problem
    }

    // The form empties after an add, every grantable feature checked again; Save is held meanwhile.
    void staffPageAddsAndResets() {
        auto &page = openAccess();
        // These are the features seeded for the signed-in owner in initTestCase().
        QCOMPARE(page.assignableFeatures(),
                 (home::FeatureMap{{"calendar", true}, {"clients", true}, {"reports", true}}));
        typeText("addAccessEmail", "Nova@Salon.ba", &page);
        typeText("addAccessFirstName", "Nova", &page);
        typeText("addAccessLastName", "Osoba", &page);
        auto *role = findWidget<QComboBox>("addAccessRole", &page);
        role->setCurrentIndex(role->findData("manager"));
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the test emits it by hand.
        emit role->activated(role->currentIndex());
        // Features start out checked, so this click takes reports away.
        findWidget<QCheckBox>("addAccessFeature:reports", &page)->click();
        tap(findWidget<QWidget>("addAccessActive", &page));
        auto *save = findWidget<QPushButton>("addAccessSave", &page);
        QVERIFY(tap(save));
        // Checked before the event loop runs again for the wait below, while the write is still
        // under way.
        QVERIFY(page.isSaving());
        QVERIFY(!save->isEnabled());
        QVERIFY(!click(save));  // held while saving
        QVERIFY(waitFor([&] { return !page.isSaving() && !page.isLoading(); }, 10000));
        QCOMPARE(snackText(&page), QString("Pristup je uspješno dodan."));
        QVERIFY(waitForWidget("accessName:nova@salon.ba", &page, 10000));  // the list reloaded
        const QVariantMap doc = stored(*m_cloud, "owners/nova@salon.ba");
        // The switch turned off above ends up in the person's own active flag, beside the flags
        // inside the entries.
        QCOMPARE(doc.value("active"), QVariant(false));
        const QVariantMap entry = doc.value("accessLevels").toList().value(0).toMap();
        QCOMPARE(entry.value("role").toString(), QString("manager"));
        // A feature that was unchecked is stored as false, not left out.
        QCOMPARE(entry.value("grantedFeatures").toMap(),
                 (QVariantMap{{"calendar", true}, {"clients", true}, {"reports", false}}));
        QCOMPARE(findWidget<QLineEdit>("addAccessEmail", &page)->text(), QString());
        QCOMPARE(findWidget<QLineEdit>("addAccessFirstName", &page)->text(), QString());
        // The role falls back to employee, and the combo box looked up before the save is still
        // the one in use.
        QCOMPARE(role->currentData().toString(), QString("employee"));
        QVERIFY(findWidget<platform::Switch>("addAccessActive", &page)->isChecked());
        QVERIFY(findWidget<QCheckBox>("addAccessFeature:reports", &page)->isChecked());
    }

    // Turning a row's switch opens the sheet; the stored flag changes only when the sheet saves.
    void rowSwitchOnlyOpensTheSheet() {
        auto &page = openAccess();
        auto *toggle = findWidget<platform::Switch>("accessSwitch:" + kAlone, &page);
        QVERIFY(toggle && toggle->isChecked());
        QVERIFY(tap(toggle));
        QVERIFY(waitForWidget("EditAccessSheet", nullptr, 10000));
        // The click did not flip the row's switch, although a switch normally changes as soon as
        // it is clicked.
        QVERIFY(toggle->isChecked());
        // The flag is read from the entry inside accessLevels; this person has one entry, so index
        // 0 is the one for kAlpha.
        QCOMPARE(stored(*m_cloud, "owners/" + kAlone).value("accessLevels").toList().value(0).toMap().value("active"),
                 QVariant(true));
        // Switched off in the sheet and saved: the list reloads with the person inactive.
        QVERIFY(click(findWidget<QWidget>("editAccessActive")));
        QVERIFY(click("editAccessSave"));
        QVERIFY(waitFor([&] { return !findWidget<QWidget>("EditAccessSheet"); }, 10000));
        // The label is looked up anew on each try, not held across the reload.
        QVERIFY(waitFor([&] { return labelText("accessStatus:" + kAlone, &page) == "Neaktivno"; }, 10000));
        QCOMPARE(stored(*m_cloud, "owners/" + kAlone).value("accessLevels").toList().value(0).toMap().value("active"),
                 QVariant(false));
    }

    // A person of another business too: the sheet leaves the name and phone alone.
    void sheetOfAPersonOfTwoBusinesses() {
        auto &page = openAccess();
        QVERIFY(tap(findWidget<QWidget>("accessEdit:" + kTwo, &page)));
        auto *first = waitForWidget<QLineEdit>("editAccessFirstName", nullptr, 10000);
        // Name and phone belong to the person, not to one business, so here the field can be read
        // but not edited.
        QVERIFY(first && first->isReadOnly());
        QVERIFY(findWidget<QWidget>("editAccessOtherBusinesses"));
        QVERIFY(click("editAccessSave"));
        QVERIFY(waitFor([&] { return !findWidget<QWidget>("EditAccessSheet"); }, 10000));
        // The save went through with the sheet closing, and the stored first name is still the
        // seeded one.
        QCOMPARE(stored(*m_cloud, "owners/" + kTwo).value("firstName").toString(), QString("Marko"));
    }

    // A sheet opened before the grantable features are known saves nothing (it would store none
    // of the person's grants); once they come, it saves with the person's grants in them.
    void sheetWaitsForTheGrantableFeatures() {
        // Builds the row from the stored document for kAlpha, so the sheet starts from the
        // person's real grants: calendar and reports.
        const auto row = home::AccessUserVm::fromRecord(kAlone, stored(*m_cloud, "owners/" + kAlone), kAlpha);
        QVERIFY(row);
        // The empty third argument is the set of grantable features, not yet known. The sheet
        // lives on the stack without an overlay, so lookups below are given &sheet as their root.
        home::EditAccessSheet sheet(m_ctx->context(), *row, {}, "slots", "Salon Alfa");
        sheet.resize(480, 640);
        sheet.show();
        auto *save = findWidget<QPushButton>("editAccessSave", &sheet);
        QVERIFY(save);
        QVERIFY(!save->isEnabled());
        click(save);
        // A click on the disabled button must not start a save by some other way.
        QVERIFY(!sheet.isSaving());
        QVERIFY(!findWidget<QCheckBox>("editAccessFeature:calendar", &sheet));

        sheet.setAssignableFeatures({{"calendar", true}, {"clients", true}, {"reports", true}});
        processQueued();  // the new rows show once the event loop has run
        auto *reports = findWidget<QCheckBox>("editAccessFeature:reports", &sheet);
        // The box is checked from the person's grants, which the sheet has kept since it was built
        // without features.
        QVERIFY(reports && reports->isChecked());
        QVERIFY(save->isEnabled());
        QVERIFY(click(save));
        QVERIFY(waitFor([&] { return !sheet.isSaving(); }, 10000));
        const QVariantMap entry = stored(*m_cloud, "owners/" + kAlone).value("accessLevels").toList().value(0).toMap();
        // The grants are combined with the grantable set: calendar and reports stay true, and
        // clients, which the person never had, is written as false.
        QCOMPARE(entry.value("grantedFeatures").toMap(),
                 (QVariantMap{{"calendar", true}, {"clients", false}, {"reports", true}}));
    }

    void staffPictures_data() { addLookRows(); }
    void staffPictures() {
        QFETCH(bool, dark);
        // The look is set before the page is built, so its widgets are created in it.
        core::applyAppTheme(dark);
        const QString look = dark ? "_dark" : "_light";
        auto &page = openAccess();
        QVERIFY(!savePicture(&page, "add_access_page" + look).isEmpty());
        // The role list opens with every role in sight, none cut by the list's edge.
        auto *role = findWidget<QComboBox>("addAccessRole", &page);
        QVERIFY(role);
        role->showPopup();
        QAbstractItemView *roles = role->view();
        // The popup may appear a moment after showPopup(), and row positions mean little until it
        // is laid out.
        QVERIFY(waitFor([&] { return roles->isVisible(); }));
        processQueued();
        QCOMPARE(role->count(), 4);
        for (int i = 0; i < role->count(); ++i) {
            // visualRect() gives viewport coordinates, so the row is compared with the viewport's
            // own rectangle; a row reaching past an edge fails and is named by its text.
            const QRect row = roles->visualRect(roles->model()->index(i, 0));
            QVERIFY2(roles->viewport()->rect().contains(row), qPrintable(role->itemText(i)));
        }
        QVERIFY(!savePicture(&page, "add_access_roles" + look).isEmpty());
        role->hidePopup();
        QVERIFY(waitFor([&] { return !roles->isVisible(); }));
        tap(findWidget<QWidget>("accessEdit:" + kAlone, &page));
        QVERIFY(waitForWidget("EditAccessSheet", nullptr, 10000));
        QVERIFY(!savePicture(&page, "edit_access_sheet" + look).isEmpty());
        // The sheet has to be gone before the next tap, since it lies over the page the tap is
        // meant for.
        platform::ModalOverlay::dismissAll();
        processQueued();
        tap(findWidget<QWidget>("accessDelete:" + kAlone, &page));
        // Either object name will do; the second is looked for only after the first has not
        // appeared within ten seconds.
        QVERIFY(waitForWidget("dialogAction_confirm", nullptr, 10000) || waitForWidget("dialog", nullptr, 10000));
        QVERIFY(!savePicture(&page, "remove_access_dialog" + look).isEmpty());
        platform::ModalOverlay::dismissAll();
        processQueued();
        // Replaces the page opened above, so neither page nor role may be used from here on.
        auto &refusal = openAccess("employee");
        QVERIFY(!savePicture(&refusal, "add_access_refusal" + look).isEmpty());
    }

    void reviewsPage() {
        auto &page = openReviews();
        // The stored 4.25 is shown as 4.3, and the 7 comes from the summary, not from the two
        // reviews in the batch.
        QCOMPARE(labelText("reviewsSummary", &page), QString("Prosjek 4.3 • 7 recenzija"));
        // The newest first; a reply of blanks shows no box, yet the review counts as answered.
        QList<QLabel *> clients = page.findChildren<QLabel *>("reviewClient");
        QCOMPARE(clients.size(), 2);
        QCOMPARE(clients[0]->text(), QString("Ana Marić"));
        QCOMPARE(clients[1]->text(), QString("Gost"));
        QVERIFY(page.findChildren<QWidget *>("reviewReplyBox").isEmpty());
        auto *answered = findWidget<QPushButton>("reviewAnswer:r2", &page);
        // hasReply alone turns the button into an edit, even with a blank reply text.
        QCOMPARE(answered->text(), QString("Uredi odgovor"));
        QVERIFY(tap(answered));
        QCOMPARE(labelText("replySheetTitle", waitForWidget("OwnerReplySheet", nullptr, 10000)),
                 QString("Uredi odgovor"));
        // The stored reply is a single blank, and the field opens empty instead of holding it.
        QCOMPARE(findWidget<QPlainTextEdit>("replySheetText")->toPlainText(), QString());
        // Blanks are not sent; cancelling does not reload.
        QVERIFY(typeText("replySheetText", "   "));
        QVERIFY(click("replySheetSend"));
        processQueued();
        // The sheet is still open, so the blank text was turned down and not sent.
        QVERIFY(findWidget<QWidget>("OwnerReplySheet"));
        QVERIFY(click("replySheetCancel"));
        QVERIFY(waitFor([] { return !findWidget<QWidget>("OwnerReplySheet"); }, 10000));
        QVERIFY(!page.isLoading());

        QVERIFY(tap(findWidget<QPushButton>("reviewAnswer:r1", &page)));
        QVERIFY(waitForWidget("OwnerReplySheet", nullptr, 10000));
        QVERIFY(typeText("replySheetText", "Hvala, Ana!"));
        QVERIFY(click("replySheetSend"));
        QVERIFY(waitFor([&] { return snackText(&page) == "Odgovor je uspješno objavljen."; }, 10000));
        // r2's blank reply has no box, so the one reply label on the page belongs to r1.
        QVERIFY(waitFor([&] { return labelText("reviewReplyText", &page) == "Hvala, Ana!"; }, 10000));
    }

    void reviewsPageFailsOnAWrongValueAndRetries() {
        // Text in place of a number makes the load fail, even with a batch that is in order.
        m_cloud->seed(kAlpha + "/meta/reviews_meta", {{"averageRating", "4,5"}, {"latestBatch", qint64(1)}});
        auto &page = openReviews();
        // The part after the line break is left unpinned, as it carries the details of the
        // failure.
        QVERIFY(labelText("reviewsErrorText", &page).startsWith("Greška pri učitavanju recenzija.\n"));
        // Seeding replaces the whole document, so the average and the total from init() are gone.
        m_cloud->seed(kAlpha + "/meta/reviews_meta", {{"latestBatch", qint64(1)}});
        QVERIFY(tap(findWidget<QPushButton>("reviewsRetry", &page)));
        // The batch still holds two reviews, yet the summary says 0, because the count is taken
        // from the summary document. An absent average shows as a dash.
        QVERIFY(waitFor([&] { return labelText("reviewsSummary", &page) == "Prosjek - • 0 recenzija"; }, 10000));
    }

    void reviewsPictures_data() { addLookRows(); }
    void reviewsPictures() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString look = dark ? "_dark" : "_light";
        auto &page = openReviews();
        QVERIFY(!savePicture(&page, "owner_reviews_page" + look).isEmpty());
        tap(findWidget<QPushButton>("reviewAnswer:r1", &page));
        QVERIFY(waitForWidget("OwnerReplySheet", nullptr, 10000));
        QVERIFY(!savePicture(&page, "owner_reply_sheet" + look).isEmpty());
    }

    void announcementDialog_data() { addLookRows(); }
    void announcementDialog() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        // The dialog needs just some window to open over, so a bare widget takes the page's place
        // and is cleaned up like one.
        auto *home = new QWidget;
        m_page.reset(home);
        home->resize(kWindowFirstSize);
        home->show();
        // The coroutine ends when the dialog does, so it is started without waiting and the test
        // works the dialog meanwhile.
        platform::startDetached(home::openAnnouncementDialog(m_ctx->context(), home, alpha()), "announcement");
        auto *text = waitForWidget<QPlainTextEdit>("announcementText", nullptr, 10000);
        QVERIFY(text);
        QVERIFY(typeText(text, "sutra ne radimo. vidimo se u srijedu!"));
        // The first letter and the one after the full stop are raised while typing; the length
        // stays at 37, which the counter shows next.
        QCOMPARE(text->toPlainText(), QString("Sutra ne radimo. Vidimo se u srijedu!"));
        QCOMPARE(labelText("announcementCounter"), QString("37/500"));
        QVERIFY(!savePicture(home, dark ? "owner_broadcast_dialog_dark" : "owner_broadcast_dialog_light").isEmpty());
        // Announcements are not removed by init(), so only the light row sends one and the count
        // of 1 at the end holds.
        if (dark) return;
        QVERIFY(click("announcementSend"));
        QVERIFY(waitFor([&] { return snackText(home) == "Obavještenje je uspješno poslano."; }, 10000));
        QVERIFY(!findWidget<QWidget>("OwnerBroadcastDialog"));
        docs::StructuredQuery q;
        q.parent = kAlpha;
        q.collectionId = "announcements";
        QCOMPARE(m_cloud->store().query(cloud::Caller::system(), q).size(), 1);
    }

    void problemReportSheet() {
        auto *home = new QWidget;
        m_page.reset(home);
        home->resize(kWindowFirstSize);
        home->show();
        auto *sheet = new home::GeneralIssueSheet(m_ctx->context());
        // The widgets are passed as parameters, not captured: a coroutine keeps copies of its
        // parameters in its frame, while captures would go with the temporary lambda at the first
        // suspension.
        platform::startDetached(
            [](QWidget *context, QWidget *content) -> QCoro::Task<> {
                // As the home page shows it: in the kit's sheet frame.
                platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
                options.transparent = true;
                co_await platform::showSheet(context, new home::HomeSheetFrame(content), options);
            }(home, sheet),
            "problem report");
        QVERIFY(waitForWidget("GeneralIssueSheet", nullptr, 10000));
        QCOMPARE(labelText("issueSheetUser"), kOwner);
        QVERIFY(click("issueSend"));
        // The complaint about the empty description appears on the sheet, which stays open; after
        // a successful send the message appears on the window behind it.
        QCOMPARE(snackText(sheet), QString("Unesi opis problema."));
        QVERIFY(click("issueCategory:login_problem"));
        QCOMPARE(sheet->category(), QString("login_problem"));
        QVERIFY(typeText("issueDescription", "Ne mogu se prijaviti."));
        QVERIFY(!savePicture(home, "general_issue_sheet_light").isEmpty());
        // The look changes while the sheet is open, so the dark picture shows the same sheet with
        // its text and category still filled in.
        core::applyAppTheme(true);
        QVERIFY(!savePicture(home, "general_issue_sheet_dark").isEmpty());
        QVERIFY(click("issueSend"));
        QVERIFY(waitFor([&] { return snackText(home) == "Prijava je uspješno poslana."; }, 10000));
        docs::StructuredQuery q;
        q.parent = "support_reports/owners";
        q.collectionId = "items";
        // Queried as the system caller, so the check does not depend on what the owner is allowed
        // to read.
        const auto reports = m_cloud->store().query(cloud::Caller::system(), q);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].fields.value("category").toString(), QString("login_problem"));
    }

    void deleteAccountPage() {
        auto launcher = std::make_unique<NoMailLauncher>();
        // Ownership moves to the launcher's global instance, so this pointer is valid only until
        // that instance is replaced below.
        NoMailLauncher *mail = launcher.get();
        platform::UrlLauncher::setInstance(std::move(launcher));
        auto &page = open<home::DeleteAccountPage>();
        auto *button = findWidget<QPushButton>("deleteAccountButton", &page);
        QCOMPARE(button->text(), QString("Trajno obriši nalog (10)"));
        findWidget<QCheckBox>("deleteAccountConfirm", &page)->click();
        // Calling tick() directly runs the countdown without the wait: nine calls take it from 10
        // to 1, and the tenth enables the button.
        for (int i = 0; i < 9; ++i) page.tick();
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QString("Trajno obriši nalog (1)"));
        page.tick();
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QString("Trajno obriši nalog"));
        findWidget<QCheckBox>("deleteAccountConfirm", &page)->click();
        // Taking the tick out of the box disables the button again, even with the countdown
        // finished.
        QVERIFY(!button->isEnabled());
        QCOMPARE(labelText("deleteAccountEmail", &page), "Prijavljeni email: " + kOwner);

        QVERIFY(tap(findWidget<QPushButton>("deleteAccountMail", &page)));
        QCOMPARE(mail->asked.size(), 1);
        QCOMPARE(mail->asked[0].path(), QString("podrska@zentavo.app"));
        QCOMPARE(snackText(&page), QString("Nije moguće otvoriti email aplikaciju."));
        // The instance is global, so it is given back before other tests use it.
        platform::UrlLauncher::setInstance(nullptr);

        // Checked again, so the picture shows the button ready to be pressed.
        findWidget<QCheckBox>("deleteAccountConfirm", &page)->click();
        QVERIFY(!savePicture(&page, "delete_account_page_light").isEmpty());
        core::applyAppTheme(true);
        // Deletes the first page together with button, which is why the button is looked up again
        // on the new one.
        auto &dark = open<home::DeleteAccountPage>();
        QVERIFY(!savePicture(&dark, "delete_account_page_dark").isEmpty());
        // The confirmation dialog's "Nazad" leaves everything as it was.
        auto *darkButton = findWidget<QPushButton>("deleteAccountButton", &dark);
        findWidget<QCheckBox>("deleteAccountConfirm", &dark)->click();
        // A new page has a countdown of its own, so the ten ticks are needed once more.
        for (int i = 0; i < 10; ++i) dark.tick();
        QVERIFY(tap(darkButton));
        QVERIFY(waitForWidget("dialogAction_cancel", nullptr, 10000));
        QVERIFY(!savePicture(&dark, "delete_account_dialog_dark").isEmpty());
        QVERIFY(click("dialogAction_cancel"));
        QVERIFY(waitFor([] { return !findWidget<QWidget>("dialogAction_cancel"); }, 10000));
        // The owner's document is still whole, which other tests of this class depend on, as they
        // share the account.
        QVERIFY(stored(*m_cloud, "owners/" + kOwner).contains("accessLevels"));
    }
};

// Each screen is one tap away on the home page of the desk as it runs.
class TestStaffEntries : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the key in a home card's object name with the object name of the screen it
    // should open.
    void entriesOpenTheirScreens_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::newRow("announcement") << "announcement"
                                      << "OwnerBroadcastDialog";
        QTest::newRow("reviews") << "reviews"
                                 << "OwnerReviewsPage";
        QTest::newRow("staff access") << "staffAccess"
                                      << "AddAccessPage";
        QTest::newRow("problem report") << "problemReport"
                                        << "GeneralIssueSheet";
        QTest::newRow("delete account") << "deleteAccount"
                                        << "DeleteAccountPage";
    }
    void entriesOpenTheirScreens() {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        // Each row gets a desk with its own cloud, so nothing is carried over from another row or
        // from the class above.
        DeskApp desk;
        desk.addOwner(desk.cloud(), kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        QVERIFY(desk.signInThroughThePage());
        // Signing in and arriving at the home page are separate steps; the cards are looked for
        // after the second.
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 10000));
        QWidget *card = waitForWidget("homeEntry:" + entry, desk.window(), 10000);
        QVERIFY(card);
        QVERIFY(tap(card));
        // Searched without a root, since some entries open a page and others a dialog or sheet
        // over it.
        QVERIFY2(waitForWidget(screen, nullptr, 10000), qPrintable(screen));
        QVERIFY(!findWidget<QWidget>("homePushedPlaceholder"));
        // Closes a dialog or sheet while the desk is still alive; desk is destroyed when the
        // function returns.
        platform::ModalOverlay::dismissAll();
        processQueued();
    }
};

ZD_REGISTER_TEST(TestStaffScreens)
ZD_REGISTER_TEST(TestStaffEntries)

#include "tst_staff_screens.moc"
