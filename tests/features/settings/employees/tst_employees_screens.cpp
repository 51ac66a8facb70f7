// The employee screens against the real backend, offscreen: the live list with drag, create,
// rename, activate and delete; the profile's Save beside a client permission granted meanwhile,
// and its photos through the real image worker; vacations with the range picker, overlap and
// the calendar cache; services and pay percentages saved; the settings tab's link.

#include "app/app_router.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/common/employees_store.h"
#include "features/settings/employees/employee_edit_screen.h"
#include "features/settings/employees/employee_payroll_screen.h"
#include "features/settings/employees/employee_services_screen.h"
#include "features/settings/employees/employee_vacation_screen.h"
#include "features/settings/employees/employees_repo.h"
#include "features/settings/employees/employees_screen.h"
#include "features/settings/termins/employee_availability_page.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/ui/date_range_picker.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/router.h"
#include "platform/ui/snackbar.h"
#include "shared/base/value_readers.h"
#include "support/await_task.h"
#include "support/desk_app.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace testsupport;
using namespace settings::employees;

namespace {

// Drives the employee pages by object name as a user would, then reads the outcome from the stored
// documents of a test cloud instead of trusting the page. In the first class, init builds a seeded
// cloud and a signed-in context, show() puts one page on a navigator, and cleanup takes it all
// down in reverse. Writes, snapshots and page closings arrive later through the event loop, so
// such results are polled with waitFor. The second class builds its own cloud and a whole desk
// application, and reaches the same pages through sign-in and the router.
const QString kCity = QStringLiteral("business_banja_luka");
const QString kList = kAlpha + "/employees/list";

// The file dialog answers with the next of the prepared pictures.
class PickedFiles : public platform::FileDialogs {
public:
    // Consumed from the front, one path for each openImage call. Once it is empty the dialog
    // answers with no picture, so a test must queue as many files as it makes clicks on the photo
    // button.
    QStringList next;
    QCoro::Task<std::optional<QString>> openImage(QWidget *, QString) override {
        if (next.isEmpty()) co_return std::nullopt;
        co_return next.takeFirst();
    }
    QCoro::Task<QStringList> openImages(QWidget *, QString) override { co_return QStringList(); }
    QCoro::Task<std::optional<QString>> saveLocation(QWidget *, QString, QString, QStringList) override {
        co_return std::nullopt;
    }
};

// A missing document reads as an empty map, so polling lambdas can chain value() calls without a
// null check. A check that a key is absent therefore also holds when the whole document is absent.
QVariantMap fieldsOf(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}
// Reads the cloud again on every call, so inside waitFor it sees each new write. It shows what is
// stored, which can be ahead of what the page or the store has received.
QVariantMap emps(TestCloud &cloud) { return fieldsOf(cloud, kList).value("emps").toMap(); }

// The three employees differ on purpose. e1 carries a client filter, an override for s9 and an
// availability, which a profile save has to leave in place; e2 is inactive; e3 has no displayName,
// so its shown name must come from the first and last name. Changing a value here changes the
// expectations of several tests.
void seedSalon(TestCloud &cloud) {
    cloud.seed(kAlpha, {{"name", "Salon Alfa"}, {"py", true}, {"ft", QVariantMap{{"sg", true}, {"ss", true}}}});
    cloud.seed(
        kList,
        {{"emps",
          QVariantMap{
              {"e1",
               QVariantMap{{"displayName", QString::fromUtf8("Mia Kovač")},
                           {"sortOrder", 0},
                           {"color", qint64(0xFF1E88E5)},
                           {"clientBookingFilter",
                            QVariantMap{{"enabled", true}, {"allowedClientUidHashes", QVariantMap{{"h1", true}}}}},
                           {"serviceOverrides", QVariantMap{{"s9", QVariantMap{{"enabled", true}, {"price", 9}}}}},
                           {"availability", QVariantMap{{"days", QVariantMap{}}}}}},
              {"e2", QVariantMap{{"displayName", "Lea"}, {"sortOrder", 1}, {"isActive", false}}},
              {"e3",
               QVariantMap{{"firstName", "Ivan"}, {"lastName", QString::fromUtf8("Perić")}, {"sortOrder", 2}}}}}});
    // One question with two answers. When s1 is switched on for an employee, servicesSaved expects
    // both ids, a1 and a2, in the stored list of allowed answers.
    const QVariantList questionnaire{
        QVariantMap{{"id", "q1"},
                    {"text", QString::fromUtf8("Dužina kose")},
                    {"answers", QVariantList{QVariantMap{{"id", "a1"}, {"text", "Kratka"}},
                                             QVariantMap{{"id", "a2"}, {"text", "Duga"}, {"extraPrice", 5}}}}}};
    // s1 alone has a position, which servicesSaved expects to find copied into the override as 3.
    // The kind " PASSIVE " has spaces and capitals so that the page must normalise it before it
    // can show "Pasivni". No service s9 exists here, although e1 has an override for it.
    cloud.seed(
        kAlpha + "/services/list",
        {{"categories", QVariantMap{{"c1", QVariantMap{{"name", "Kosa"}}}, {"c2", QVariantMap{{"name", "Nokti"}}}}},
         {"services",
          QVariantMap{
              {"s1", QVariantMap{{"id", "s1"},
                                 {"name", QString::fromUtf8("Šišanje")},
                                 {"categoryId", "c1"},
                                 {"categoryName", "Kosa"},
                                 {"price", 25},
                                 {"position", 3},
                                 {"durationMin", 30},
                                 {"questionnaire", questionnaire}}},
              {"s2", QVariantMap{{"id", "s2"},
                                 {"name", "Feniranje"},
                                 {"categoryId", "c1"},
                                 {"categoryName", "Kosa"},
                                 {"price", 15},
                                 {"durationMin", 20},
                                 {"segments",
                                  QVariantList{QVariantMap{
                                      {"id", "g1"}, {"name", "Pranje"}, {"durationMin", 10}, {"kind", " PASSIVE "}}}}}},
              {"s3", QVariantMap{{"id", "s3"},
                                 {"name", "Manikir"},
                                 {"categoryId", "c2"},
                                 {"categoryName", "Nokti"},
                                 {"price", 30},
                                 {"durationMin", 45}}}}}});
}

// Writes a small one-colour JPEG into the directory and returns its path. The file lives as long
// as the QTemporaryDir, so the directory has to outlast the upload that reads it.
QString jpegFile(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "JPEG");
    return path;
}

}  // namespace

class TestEmployeesScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built over *m_cloud and handed to the pages under m_nav. The members are declared in the
    // order cloud, context, navigator, so even plain destruction, which runs backwards, takes the
    // users down before what they use.
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<platform::Navigator> m_nav;

    // Valid between init and cleanup; outside them m_ctx is null.
    core::AppContext &ctx() { return m_ctx->context(); }

    // The page on a navigator of its own, over a page to go back to.
    template <class Page>
    Page *show(Page *page) {
        // Replaces the navigator of an earlier show() in the same test, so pointers to that
        // navigator or its pages must not be used afterwards.
        m_nav = std::make_unique<platform::Navigator>();
        // The size is fixed before the window is shown, which keeps the pictures comparable and
        // decides what lies within reach of a click. At this height the segments header of s2 is
        // already below the fold.
        m_nav->resize(1100, 820);
        m_nav->push(new QWidget);
        m_nav->push(page);
        m_nav->show();
        return page;
    }

    // Opens the manage sheet of a row (the rows are made anew with every snapshot).
    static bool openSheetOf(const QString &id, QWidget *screen) {
        // A click can hit a row that is just being replaced, so the whole attempt is repeated:
        // click, then wait up to 700 ms for the name field, and click again if it did not appear.
        // The result is false if waitFor runs out first.
        return waitFor([&] {
            if (!click("employeeEdit:" + id, screen)) return false;
            return waitForWidget<QLineEdit>("manageName", nullptr, 700) != nullptr;
        });
    }

private slots:
    // The order matters: the account and the salon must be stored before the context signs in and
    // starts to read them. If a check fails here, Qt Test skips the test function instead of
    // running it on a half-built setup.
    void init() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")}, true,
                 {{"features", QVariantMap{{"pay", true}}}});
        // Seeded before the context exists, so the first snapshot already holds all three
        // employees.
        seedSalon(*m_cloud);
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
        // Signing in does not mean that the employees have arrived. Waiting here lets the tests
        // read the store without first asking whether it has loaded.
        QVERIFY(waitFor([&] { return ctx().get<calendar::EmployeesStore>().hasData(); }));
    }
    // Takes things down from the outside in: overlays, pages, context, cloud. The clock and the
    // theme are process-wide, and a failed QVERIFY leaves a test at once, so they are put back
    // here; otherwise a fixed time or a dark theme would leak into the next test.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        m_nav.reset();
        m_ctx.reset();
        m_cloud.reset();
        platform::Clock::setNowForTesting({});
        core::applyAppTheme(false);
    }

    // The steps build on each other. The drag leaves the order e2, e3, e1, the new employee is
    // counted after these three, e2 is then renamed and e3 deleted at the end, so moving a step
    // changes what the later ones find.
    void listDragCreateRenameDelete() {
        auto *screen = show(new EmployeesScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha")));
        QVERIFY(waitFor([&] { return screen->shownEmployees().size() == 3; }));
        // e3 was seeded without a displayName, so the label must be put together from "Ivan" and
        // "Perić".
        QCOMPARE(findWidget<QLabel>("employeeName:e3", screen)->text(), QString::fromUtf8("Ivan Perić"));
        QVERIFY(findWidget<QLabel>("employeeInactive:e2", screen));
        // One picture per theme, then back to light, so that the steps after it and their pictures
        // do not depend on the theme the loop ended with. The other loops of this kind work the
        // same way.
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            screen->shownEmployees();
            savePicture(m_nav.get(), dark ? "employees_dark" : "employees_light");
        }
        core::applyAppTheme(false);

        // Dragging the first below the last: one write, positions 0, 1, 2 for e2, e3, e1.
        auto *list = findWidget<platform::ReorderableList>("employeesList", screen);
        QWidget *last = list->row("e3");
        // The drop point is two pixels above the lower edge of the last row, so e1 lands after e3
        // and not before it.
        QVERIFY(drag(list->handle("e1"), last, QPoint(last->width() / 2, last->height() - 2)));
        // The seeded positions were e1 = 0, e2 = 1, e3 = 2. Only the first comparison waits: as
        // all positions come in one write, the other two can be read as soon as e1 has its 2.
        QVERIFY(waitFor([&] { return emps(*m_cloud).value("e1").toMap().value("sortOrder").toInt() == 2; }));
        QCOMPARE(emps(*m_cloud).value("e2").toMap().value("sortOrder").toInt(), 0);
        QCOMPARE(emps(*m_cloud).value("e3").toMap().value("sortOrder").toInt(), 1);
        // The cloud has the new order before the page does, so the page gets a wait of its own.
        QVERIFY(waitFor([&] { return screen->shownEmployees().value(0).id == "e2"; }));

        // Create: the count is the position; the sheet's texts are its own.
        platform::Clock::setNowForTesting([] { return QDateTime::fromMSecsSinceEpoch(1767225600000); });
        QVERIFY(click("addEmployee", screen));
        auto *name = waitForWidget<QLineEdit>("manageName");
        QVERIFY(name);
        QVERIFY(!findWidget("manageAction:1"));  // no actions while adding
        // The spaces around the name are there to be trimmed; the stored name must be "Nova".
        typeText(name, "  Nova  ");
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            savePicture(m_nav.get(), dark ? "employees_create_sheet_dark" : "employees_create_sheet_light");
        }
        core::applyAppTheme(false);
        QVERIFY(click("manageSave"));
        // The id is "emp_" followed by the milliseconds of the test clock. This is why the clock
        // is fixed before the sheet saves: with a running clock the key could not be known in
        // advance.
        QVERIFY(waitFor([&] { return emps(*m_cloud).contains("emp_1767225600000"); }));
        const QVariantMap created = emps(*m_cloud).value("emp_1767225600000").toMap();
        QCOMPARE(created.value("displayName").toString(), QStringLiteral("Nova"));
        // Three employees had the positions 0 to 2, so the new one gets 3 and stands last.
        QCOMPARE(created.value("sortOrder").toInt(), 3);
        // The default colour is computed from the id, so the same function with the same id gives
        // the expected value.
        QCOMPARE(created.value("color").toLongLong(), EmployeesScreen::defaultColorForId("emp_1767225600000"));
        // An active employee is stored without the field; "isActive" is written as false for an
        // inactive one, as with e2 in the seed.
        QVERIFY(!created.contains("isActive"));

        // Rename and activate the inactive employee; "isActive" goes away. Pay is on: "Podesi %".
        QVERIFY(openSheetOf("e2", screen));
        QVERIFY(findWidget("manageAction:2"));
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            savePicture(m_nav.get(), dark ? "employees_manage_sheet_dark" : "employees_manage_sheet_light");
        }
        core::applyAppTheme(false);
        typeText("manageName", "Lea Novak");
        // e2 was seeded inactive, so one click switches it to active. Nothing is checked until
        // Save, which has to carry both the new name and this change.
        QVERIFY(click("manageActive"));
        QVERIFY(click("manageSave"));
        QVERIFY2(waitFor([&] { return emps(*m_cloud).value("e2").toMap().value("displayName") == "Lea Novak"; }),
                 qPrintable(base::textForm(emps(*m_cloud).value("e2"))));
        // Read without a wait, because the rename and the activation belong to the same save; once
        // the new name is there, the field must be gone too.
        QVERIFY(!emps(*m_cloud).value("e2").toMap().contains("isActive"));

        // Delete: the entry first, then the images through the worker.
        const QString photo = m_cloud->dataDir() + "/media/business_banja_luka/alpha/employees/e3/p.jpg";
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(photo).absolutePath());
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. The content does not matter here, only whether the file exists.
        QFile(photo).open(QIODevice::WriteOnly);
        QVERIFY(QFile::exists(photo));
        QVERIFY(openSheetOf("e3", screen));
        QVERIFY(click("manageAction:6"));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        savePicture(m_nav.get(), "employees_delete_confirm_light");
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(waitFor([&] { return !emps(*m_cloud).contains("e3"); }));
        // Waited for separately, since the images go after the entry and may still be there when
        // e3 has left the list.
        QVERIFY(waitFor([&] { return !QFile::exists(photo); }));
    }

    // "Radno vrijeme" opens the availability page through its hook with the employee, also
    // when the name was cleared (which changes nothing).
    void availabilityOpener() {
        // The builder below holds a reference to this local list, so it has to be taken back
        // before the test returns.
        QStringList opened;
        EmployeesScreen::setAvailabilityPageBuilder(
            [&opened](core::AppContext &, const base::BusinessPath &b, const QString &e) -> QWidget * {
                // Each opening adds three strings. A list of exactly three therefore means that
                // the page was built once, and the comparison further down also proves the order:
                // city, business, employee.
                opened << b.cityCollection() << b.businessId() << e;
                auto *w = new QWidget;
                w->setObjectName("availabilityStandIn");
                return w;
            });
        auto *screen = show(new EmployeesScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha")));
        QVERIFY(openSheetOf("e1", screen));
        // The name is cleared, but the sheet is left through an action and not through Save, so
        // the stored name must still be the seeded one.
        typeText("manageName", "");
        QVERIFY(click("manageAction:4"));
        QVERIFY(waitFor([&] { return opened.size() == 3; }));
        QCOMPARE(opened, (QStringList{kCity, "alpha", "e1"}));
        QCOMPARE(emps(*m_cloud).value("e1").toMap().value("displayName").toString(), QString::fromUtf8("Mia Kovač"));
        EmployeesScreen::setAvailabilityPageBuilder({});  // the real page again
    }

    // Save sends only what the profile edits; a client allowed meanwhile stays allowed.
    void profileSaveKeepsConcurrentGrant() {
        auto *screen =
            show(new EmployeeEditScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha"), "e1"));
        // The page must have finished loading before h2 is granted below. Otherwise it could load
        // the new grant itself, and the test would no longer show that a save from an older copy
        // keeps it.
        QVERIFY(waitFor([&] { return !screen->isLoading(); }));
        // Checked because the seeded filter of e1 is enabled; the second half of the test relies
        // on this when a single click turns it off.
        QVERIFY(findWidget<QAbstractButton>("profileSelectedClients", screen)->isChecked());
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            savePicture(m_nav.get(), dark ? "employee_profile_dark" : "employee_profile_light");
        }
        core::applyAppTheme(false);
        const EmployeesRepo repo(ctx().firestore());
        // Goes through a repository of its own, so the open page has no part in the change. await
        // returns when the write is done, which puts the grant between the page's load and its
        // save.
        await(
            repo.setClientBookingPermission(base::BusinessPath::fromCityCollection(kCity, "alpha"), "e1", "h2", true));
        typeText("profileFirstName", "  Mia ", screen);
        findWidget<QLineEdit>("profileLastName", screen)->setText(QString::fromUtf8("Kovač"));
        // With the display name cleared, the entry must still end up with "Mia Kovač", the trimmed
        // first name and the last name joined by a space.
        typeText("profileDisplayName", "", screen);
        QVERIFY(click("profileColorTile", screen));
        QVERIFY(waitForWidget("colorSwatch:11"));
        savePicture(m_nav.get(), "employee_color_dialog_light");
        QVERIFY(click("colorSwatch:11"));
        // The chosen colour reaches the page only after the dialog has answered, so Save must not
        // be clicked before this holds.
        QVERIFY(waitFor([&] { return screen->color() == 0xFFFFA726; }));
        // The page is deleted when it closes. The QPointer turns null at that moment, so it can be
        // polled safely, whereas the raw pointer dangles until it is assigned again below.
        QPointer<EmployeeEditScreen> guard(screen);
        QVERIFY(click("profileSave", screen));
        QVERIFY(waitFor([&] { return !guard; }));  // closed after the save
        const QVariantMap e1 = emps(*m_cloud).value("e1").toMap();
        QCOMPARE(e1.value("displayName").toString(), QString::fromUtf8("Mia Kovač"));
        QCOMPARE(e1.value("firstName").toString(), QStringLiteral("Mia"));
        // Compared as a 64-bit number: with its alpha of FF the colour is above 2147483647 and
        // does not fit a signed int.
        QCOMPARE(e1.value("color").toLongLong(), qint64(0xFFFFA726));
        // h1 comes from the seed and h2 from the grant made while the page was open. A save that
        // wrote the whole filter from the page's copy would lose h2.
        QCOMPARE(e1.value("clientBookingFilter").toMap().value("allowedClientUidHashes").toMap(),
                 (QVariantMap{{"h1", true}, {"h2", true}}));
        // s9 is not in the service list, yet its override has to survive, as the profile does not
        // edit overrides.
        QCOMPARE(e1.value("serviceOverrides").toMap().keys(), QStringList{"s9"});
        QVERIFY(e1.contains("availability"));
        // The stored document is right by now, but the calendar's store learns of it through its
        // own snapshot, so it is polled. The hashes are optional and are tested before use.
        QVERIFY(waitFor([&] {
            const auto hashes = ctx().get<calendar::EmployeesStore>().data().value("e1").allowedClientUidHashes;
            return hashes && hashes->contains("h2") && hashes->contains("h1");
        }));
        // Switching the restriction off removes the filter.
        screen = show(new EmployeeEditScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha"), "e1"));
        QVERIFY(waitFor([&] { return !screen->isLoading(); }));
        // The box is checked after loading, so this click clears it. The save must then remove the
        // whole filter, not store it as disabled.
        QVERIFY(click("profileSelectedClients", screen));
        QVERIFY(click("profileSave", screen));
        QVERIFY(waitFor([&] { return !emps(*m_cloud).value("e1").toMap().contains("clientBookingFilter"); }));
    }

    // Photos through the real worker: each upload writes only "photoUrl"; the second deletes
    // the first's object.
    void profilePhotos() {
        QTemporaryDir dir;
        auto picked = std::make_unique<PickedFiles>();
        // setInstance takes the object over, so a plain pointer is kept for filling the queue; it
        // must not be used after the instance is replaced at the end.
        PickedFiles *files = picked.get();
        // Two pictures for the two clicks below, in different colours so that the uploads differ
        // in content.
        files->next = {jpegFile(dir, "a.jpg", Qt::darkCyan), jpegFile(dir, "b.jpg", Qt::darkMagenta)};
        platform::FileDialogs::setInstance(std::move(picked));
        auto *screen =
            show(new EmployeeEditScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha"), "e3"));
        QVERIFY(waitFor([&] { return !screen->isLoading(); }));
        // Created before the click, since a spy records only the signals sent after it was
        // attached.
        QSignalSpy done(screen, &EmployeeEditScreen::uploadFinished);
        QVERIFY(click("profilePhotoButton", screen));
        // Waits longer than the default, because the picture passes through the real worker before
        // the signal comes.
        QVERIFY(waitFor([&] { return done.size() == 1; }, 15000));
        const QString first = emps(*m_cloud).value("e3").toMap().value("photoUrl").toString();
        QVERIFY2(first.contains("/media/business_banja_luka/alpha/employees/e3/"), qPrintable(first));
        // The upload must leave the rest of the entry alone, so a field beside "photoUrl" is
        // checked as well.
        QCOMPARE(emps(*m_cloud).value("e3").toMap().value("firstName").toString(), QStringLiteral("Ivan"));
        // Turns the link into a path on disk: section takes everything after the first "/media/",
        // so a link ending in "/media/a/b.jpg" gives "a/b.jpg", which is put under the cloud's own
        // media folder.
        const QString firstFile = m_cloud->dataDir() + "/media/" + first.section("/media/", 1);
        QVERIFY(QFile::exists(firstFile));
        QVERIFY(click("profilePhotoButton", screen));
        QVERIFY(waitFor([&] { return done.size() == 2; }, 15000));
        const QString second = emps(*m_cloud).value("e3").toMap().value("photoUrl").toString();
        // The second upload needs a link of its own; with the same one, deleting the first object
        // would delete the new photo too.
        QVERIFY(second != first);
        // The old object may outlive the signal for a moment, so its removal is polled.
        QVERIFY(waitFor([&] { return !QFile::exists(firstFile); }));
        QVERIFY(waitFor([&] { return findWidget<QWidget>("profileAvatar", screen) != nullptr; }));
        savePicture(m_nav.get(), "employee_profile_photo_light");
        platform::FileDialogs::setInstance(nullptr);
    }

    // Two rounds through the same dialogs. The first stores 28 to 31 March, the second tries 31
    // March to 2 April and must be refused for the one shared day. The clock is fixed because the
    // limits expected of the picker belong to 10 March 2026.
    void vacations() {
        platform::Clock::setNowForTesting([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
        auto *screen = show(new EmployeeVacationScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                                       "e1", QString::fromUtf8("Mia Kovač")));
        QVERIFY(waitFor([&] { return screen->employee().has_value(); }));
        QVERIFY(waitForWidget("vacationEmpty", screen));
        for (int round = 0; round < 2; ++round) {
            // Removes any earlier message, so that the one found later in the round belongs to
            // this attempt.
            platform::Snackbar::clear(screen);
            QVERIFY(click("vacationAdd", screen));
            auto *picker = waitForWidget<platform::DateRangePicker>("dateRangePicker");
            QVERIFY(picker);
            QCOMPARE(picker->calendar()->minimumDate(), QDate(2025, 7, 1));
            QCOMPARE(picker->calendar()->maximumDate(), QDate(2029, 1, 1));
            // The first pick sets the start and the second the end of the range.
            picker->pick(round == 0 ? QDate(2026, 3, 28) : QDate(2026, 3, 31));
            picker->pick(round == 0 ? QDate(2026, 3, 31) : QDate(2026, 4, 2));
            if (round == 0) {
                for (bool dark : {false, true}) {
                    core::applyAppTheme(dark);
                    savePicture(m_nav.get(), dark ? "date_range_picker_dark" : "date_range_picker_light");
                }
                core::applyAppTheme(false);
            }
            QVERIFY(click("dateRangeConfirm"));
            auto *reason = waitForWidget<QPlainTextEdit>("reasonText");
            QVERIFY(reason);
            if (round == 0) {
                QVERIFY(click("dialogAction_save"));  // empty: the dialog stays with its error
                QVERIFY(waitFor([] {
                    auto *e = findWidget<QLabel>("reasonError");
                    return e && e->text() == QStringLiteral("Unesi razlog");
                }));
            }
            // The dialog stayed open after the refused empty text, so the same field can be filled
            // and saved a second time.
            reason->setPlainText(QString::fromUtf8("Godišnji odmor"));
            QVERIFY(click("dialogAction_save"));
            if (round == 0) {
                // The result is followed through three places, each with its own wait: the stored
                // document, the row on the page and then the calendar's store.
                QVERIFY(waitFor(
                    [&] { return emps(*m_cloud).value("e1").toMap().value("vacations").toList().size() == 1; }));
                QVERIFY(waitFor([&] { return findWidget<QLabel>("vacationDays:0", screen) != nullptr; }));
                // Both ends count: 28, 29, 30 and 31 March make four days.
                QCOMPARE(findWidget<QLabel>("vacationDays:0", screen)->text(), QStringLiteral("4 dana"));
                QCOMPARE(findWidget<QLabel>("vacationFrom:0", screen)->text(),
                         QString::fromUtf8("Početak: 28.03.2026."));
                const auto &ranges = ctx().get<calendar::EmployeesStore>().data().value("e1").schedule.vacationRanges;
                QVERIFY(waitFor([&] {
                    return !ctx().get<calendar::EmployeesStore>().data().value("e1").schedule.vacationRanges.isEmpty();
                }));
                Q_UNUSED(ranges);
                // The cached range ends on 31 March itself, so the end is the last day off and not
                // the day after.
                QCOMPARE(ctx().get<calendar::EmployeesStore>().data().value("e1").schedule.vacationRanges.value(0).end,
                         QDate(2026, 3, 31));
            } else {
                // 31 March is the first period's last day: refused, nothing written.
                QVERIFY(waitFor([&] {
                    // There may be no bar yet, or one without a label, so both are tested before
                    // the text is read; waitFor then simply tries again.
                    auto *bar = platform::Snackbar::current(screen);
                    return bar && bar->findChild<QLabel *>() &&
                           bar->findChildren<QLabel *>().value(0)->text().contains("preklapa");
                }));
                QCOMPARE(emps(*m_cloud).value("e1").toMap().value("vacations").toList().size(), 1);
            }
        }
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            savePicture(m_nav.get(), dark ? "employee_vacations_dark" : "employee_vacations_light");
        }
        core::applyAppTheme(false);
        platform::Snackbar::clear(screen);
        // The row is made anew when the data changes, so the click is repeated until it finds its
        // button.
        QVERIFY(waitFor([&] { return click("vacationDelete:0", screen); }));
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        // Deleting the last period removes the field altogether; no empty list stays behind.
        QVERIFY(waitFor([&] { return !emps(*m_cloud).value("e1").toMap().contains("vacations"); }));
    }

    // e3 starts without any overrides, so the map compared at the end holds just what this test
    // switched on and what was granted from outside.
    void servicesSaved() {
        auto *screen = show(new EmployeeServicesScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                                       "e3", QString::fromUtf8("Ivan Perić")));
        QVERIFY(waitFor([&] { return findWidget("categoryHeader:Kosa", screen) != nullptr; }));
        // The rows of a category are there only once it is opened, which is why the switch of s1
        // is waited for after this click.
        QVERIFY(click("categoryHeader:Kosa", screen));
        QVERIFY(waitFor([&] { return findWidget("serviceSwitch:s1", screen) != nullptr; }));
        QVERIFY(click("serviceSwitch:s1", screen));
        // Switching the service on brings up its price field, filled with the catalogue price of
        // 25 until another is typed.
        QVERIFY(waitFor([&] {
            return findWidget<QLineEdit>("servicePrice:s1", screen) &&
                   findWidget<QLineEdit>("servicePrice:s1", screen)->text() == "25";
        }));
        QVERIFY(findWidget("answerChip:s1:a2", screen));
        // A typed price stays as typed while its field has the focus, then shows as stored.
        auto *price = findWidget<QLineEdit>("servicePrice:s1", screen);
        // The focus is set explicitly because the field's behaviour depends on it: the comma in
        // "12,5" must stay while typing, and leaving the field turns it into "12.50".
        price->setFocus();
        typeText(price, "12,5");
        QCOMPARE(price->text(), QStringLiteral("12,5"));
        price->clearFocus();
        // The field is looked up again on each try, since the row may have been rebuilt when the
        // price was taken over.
        QVERIFY(waitFor([&] {
            auto *p = findWidget<QLineEdit>("servicePrice:s1", screen);
            return p && p->text() == "12.50";
        }));
        findWidget<QAbstractButton>("segmentsHeader:s2", screen)->click();  // below the fold
        QVERIFY(waitFor([&] { return findWidget<QLabel>("segmentKind:s2:g1", screen) != nullptr; }));
        QCOMPARE(findWidget<QLabel>("segmentKind:s2:g1", screen)->text(), QString::fromUtf8("Pasivni · 10 min"));
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            savePicture(m_nav.get(), dark ? "employee_services_dark" : "employee_services_light");
        }
        core::applyAppTheme(false);
        // Another desk gives the employee s3 meanwhile: the save writes only this screen's edits.
        const QList<QPair<docs::FieldPath, QVariant>> granted{
            {docs::FieldPath{"emps", "e3", "serviceOverrides", "s3"}, QVariantMap{{"enabled", true}}}};
        // The path ends at s3, so the update leaves the other fields of e3 alone. It is committed
        // in the cloud directly, after the page has loaded and before it saves.
        m_cloud->commit({docs::WriteBuilder::update(kList, granted)});
        QPointer<EmployeeServicesScreen> guard(screen);
        QVERIFY(waitFor([&] { return click("servicesSave", screen); }));
        QVERIFY(waitFor([&] { return !guard; }));
        // s1 has the typed price as a number, the position from the catalogue and both answers, as
        // none was switched off. s2 is absent because opening its segments is not an edit, and s3
        // is there because the save did not replace the whole map.
        QCOMPARE(emps(*m_cloud).value("e3").toMap().value("serviceOverrides").toMap(),
                 (QVariantMap{
                     {"s1", QVariantMap{{"enabled", true},
                                        {"price", 12.5},
                                        {"position", qint64(3)},
                                        {"allowedAnswerIdsByQuestion", QVariantMap{{"q1", QVariantList{"a1", "a2"}}}}}},
                     {"s3", QVariantMap{{"enabled", true}}}}));
    }

    // Closed at once: the load goes on without its page and reads nothing of it.
    void payrollClosedWhileLoading() {
        // Never shown: constructing the page is enough to start the load, and the delete follows
        // before the event loop has run.
        auto *screen = new EmployeePayrollScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha"), "e1",
                                                 QString::fromUtf8("Mia Kovač"));
        delete screen;
        // The outstanding requests finish first, then the queued events run. What remains of the
        // load thus happens inside this test, where touching the deleted page would show up.
        QVERIFY(waitForRequests(ctx().firestore(), nullptr));
        QVERIFY(processQueued());
    }

    void payrollSaved() {
        auto *screen = show(new EmployeePayrollScreen(ctx(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                                      "e1", QString::fromUtf8("Mia Kovač")));
        // The fields exist only after the load, so a null pointer here means that it is not ready
        // yet.
        QVERIFY(waitFor([&] { return screen->categoryField("c1") != nullptr; }));
        typeText(screen->categoryField("c1"), "12,5");
        // Opens the category, so that the field of s2 is there to type into.
        QVERIFY(click("payrollExpand:c1", screen));
        typeText(screen->serviceField("s2"), "250");
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            savePicture(m_nav.get(), dark ? "employee_payroll_dark" : "employee_payroll_light");
        }
        core::applyAppTheme(false);
        QPointer<EmployeePayrollScreen> guard(screen);
        QVERIFY(click("payrollSave", screen));
        QVERIFY(waitFor([&] { return !guard; }));
        const QVariantMap entry =
            fieldsOf(*m_cloud, kAlpha + "/payroll/list").value("emps").toMap().value("e1").toMap();
        QCOMPARE(entry.value("p").toMap(), (QVariantMap{{"c1", 12.5}}));
        // The 250 typed above is stored as 100, the highest percentage, and as a whole number,
        // while 12,5 becomes the fraction 12.5. Services and categories left untouched get no
        // entry.
        QCOMPARE(entry.value("sp").toMap(), (QVariantMap{{"s2", qint64(100)}}));
    }
};

// The settings tab leads to the employees of the selected store, and a row to its profile.
class TestEmployeesInTheDesk : public QObject {
    Q_OBJECT
private slots:
    // The cloud is declared before the desk, so the desk is destroyed first while its backend
    // still exists. The salon is seeded before the sign-in, which then finds a store to select.
    void reachableFromTheSettingsTab() {
        TestCloud cloud(TestCloud::Access::Rules);
        seedSalon(cloud);
        DeskApp desk(cloud);
        desk.addOwner({accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        QVERIFY(desk.signInThroughThePage());
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 15000));
        // The home page can appear before a store is selected, and the settings lead to the
        // employees of that store, so this is waited for as well.
        QVERIFY(waitFor([&] { return desk.session()->selectedStore().has_value(); }));
        desk.router()->go(QStringLiteral("/settings"));
        QVERIFY(waitFor([&] { return click("settingsEntry:employees", desk.window()); }));
        auto *screen = waitForWidget<EmployeesScreen>("employeesScreen", desk.window());
        QVERIFY(screen);
        QVERIFY(waitFor([&] { return screen->shownEmployees().size() == 3; }));
        savePicture(desk.window(), "desk_employees");
        // The same retry as in openSheetOf, for rows that are replaced between finding and
        // clicking, but waiting for the action that is clicked next.
        QVERIFY(waitFor([&] {
            if (!click("employeeEdit:e1", screen)) return false;
            return waitForWidget("manageAction:1", nullptr, 700) != nullptr;
        }));
        QVERIFY(click("manageAction:1"));
        QVERIFY(waitForWidget<EmployeeEditScreen>("employeeEditScreen", desk.window()));
    }

    // "Radno vrijeme" of the manage sheet opens the availability page with that employee chosen.
    void workingHoursOpenTheAvailabilityPage() {
        TestCloud cloud(TestCloud::Access::Rules);
        seedSalon(cloud);
        DeskApp desk(cloud);
        desk.addOwner({accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        QVERIFY(desk.signInThroughThePage());
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 15000));
        QVERIFY(waitFor([&] { return desk.session()->selectedStore().has_value(); }));
        // Goes straight to the list and hands the business path to the route. The selected store
        // is dereferenced here, which the wait above makes possible.
        desk.router()->go(QStringLiteral("/settings/employees"),
                          {{QStringLiteral("businessPath"), desk.session()->selectedStore()->businessPath}});
        auto *screen = waitForWidget<EmployeesScreen>("employeesScreen", desk.window());
        QVERIFY(screen);
        QVERIFY(waitFor([&] { return screen->shownEmployees().size() == 3; }));
        QVERIFY(waitFor([&] {
            if (!click("employeeEdit:e1", screen)) return false;
            return waitForWidget("manageAction:4", nullptr, 700) != nullptr;
        }));
        QVERIFY(click("manageAction:4"));
        auto *page = waitForWidget<settings::EmployeeAvailabilityPage>("EmployeeAvailabilityPage", desk.window());
        QVERIFY(page);
        // The page may appear before it has taken over the employee, so its state is polled until
        // it names e1.
        QVERIFY(waitFor([&] { return page->state().empKey() == std::optional<QString>(QStringLiteral("e1")); }));
    }
};

// Both classes use Q_OBJECT inside a .cpp, so the .moc generated from it has to be included after
// them; without it their meta-objects would be missing at link time.
ZD_REGISTER_TEST(TestEmployeesScreens)
ZD_REGISTER_TEST(TestEmployeesInTheDesk)
#include "shared/base/business_path.h"
#include "tst_employees_screens.moc"
