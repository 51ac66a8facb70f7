// The availability page and the closed-days screen over the real backend: choosing an
// employee, a day's switches, breaks and preview, the save; a manual day without slots and the
// manual-slot dialog; the special shift for everyone; adding and deleting a closed day; both
// reached from the Settings tab of the running desk; and their pictures.

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/termins/business_closed_days_in_list_doc_screen.h"
#include "features/settings/termins/employee_availability_page.h"
#include "platform/docs/model/value.h"
#include "platform/ui/decorations.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/router.h"
#include "support/desk_app.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

using namespace testsupport;
using namespace settings;

namespace {

// The city collection that, with the id "alpha", gives the screens their `BusinessPath`. The
// backend checks use `kAlpha` and `kList` instead, so both have to name the same salon.
const QString kCity = "business_banja_luka";
// All employees live in this one document, as entries of its `emps` map. `seedSalon` writes it and
// `empOf` reads it back.
const QString kList = kAlpha + "/employees/list";

// The start and end pair as the backend stores it; the same shape serves breaks, manual slots and
// shifts.
QVariantMap hm(const QString &start, const QString &end) { return {{"start", start}, {"end", end}}; }

// Seeds three employees whose ids run against their names (e1 Mia, e2 Lea, e3 Ana), so sorting by
// name is told apart from sorting by id. Mia has no availability at all, Lea is inactive, and Ana
// has the full week plus one closed day. The week mixes a day with a break, one with its own
// shift, a manual one, plain ones and two that are off. Tests count on these exact values, for
// example on Thursday having no `shift`.
void seedSalon(TestCloud &cloud) {
    const QVariantMap week{
        {"mon", QVariantMap{{"enabled", true}, {"periodMin", 30}, {"breaks", QVariantList{hm("12:00", "12:30")}}}},
        {"tue", QVariantMap{{"enabled", true}, {"periodMin", 45}, {"shift", hm("10:00", "18:00")}}},
        {"wed", QVariantMap{{"enabled", true},
                            {"periodMin", 30},
                            {"manual", true},
                            {"slots", QVariantList{hm("09:00", "09:30"), hm("11:00", "11:30")}}}},
        {"thu", QVariantMap{{"enabled", true}, {"periodMin", 30}}},
        {"fri", QVariantMap{{"enabled", true}, {"periodMin", 30}}},
        {"sat", QVariantMap{{"enabled", false}}},
        {"sun", QVariantMap{{"enabled", false}}}};
    cloud.seed(kAlpha, {{"name", "Salon Alfa"}});
    // Only Lea carries `isActive`. Mia and Ana leave it out and are expected to count as active,
    // which `specialShiftForAll` relies on.
    cloud.seed(
        kList,
        {{"emps",
          QVariantMap{
              {"e1", QVariantMap{{"displayName", "Mia"}}},
              {"e2",
               QVariantMap{{"displayName", "Lea"}, {"isActive", false}, {"availability", QVariantMap{{"days", week}}}}},
              {"e3",
               QVariantMap{{"displayName", "Ana"},
                           {"availability", QVariantMap{{"days", week}}},
                           {"vacationsMap", QVariantMap{{"2026-01-01", QVariantMap{{"type", "closed"},
                                                                                   {"reason", "Nova godina"}}}}}}}}}});
}

// Reads the backend's copy, not what a page shows. The list document must exist, but a missing
// employee or field only gives an empty map, so callers can chain lookups and poll before a write
// has arrived.
QVariantMap empOf(TestCloud &cloud, const QString &id) {
    return cloud.read(kList)->fields.value("emps").toMap().value(id).toMap();
}

// A missing label reads as empty text, so a comparison inside `waitFor` just fails and is tried
// again while the page rebuilds.
QString labelText(const QString &name, QWidget *root = nullptr) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QString();
}

// Takes the raw value from the button's `value` property rather than its caption. The search has
// no root, so it serves fields on the page and in a dialog alike.
QString fieldValue(const QString &name) {
    auto *b = findWidget<QPushButton>(name);
    return b ? b->property("value").toString() : QString();
}

// Answers the time picker that is open with `hh:mm`.
bool answerTime(int hour, int minute) {
    // False means the dialog never came up, or did not close after OK.
    auto *dialog = waitForWidget<QWidget>("timePickerDialog");
    if (!dialog) return false;
    findWidget<QSpinBox>("timePickerHour", dialog)->setValue(hour);
    findWidget<QSpinBox>("timePickerMinute", dialog)->setValue(minute);
    // Waits until the dialog is gone, so that a following `answerTime` cannot find this one and
    // fill it in again.
    return click("dialogAction_ok", dialog) && waitFor([] { return !findWidget<QWidget>("timePickerDialog"); });
}

bool answerDate(const QDate &date) {
    auto *dialog = waitForWidget<QWidget>("datePickerDialog");
    if (!dialog) return false;
    auto *calendar = findWidget<QCalendarWidget>("datePickerCalendar", dialog);
    // A date the calendar does not allow fails here; otherwise the dialog could be confirmed with
    // some other day than the one asked for.
    if (calendar->minimumDate() > date || calendar->maximumDate() < date) return false;
    calendar->setSelectedDate(date);
    return click("dialogAction_ok", dialog) && waitFor([] { return !findWidget<QWidget>("datePickerDialog"); });
}

// 1 enabled, 0 disabled, -1 not shown (the page may be between two builds).
int enabledState(const QString &name, QWidget *root) {
    // Keeping "not shown" apart from "disabled" matters to the waits for 0: they cannot pass
    // merely because the button is absent for a moment.
    QWidget *w = findWidget<QWidget>(name, root);
    return w ? int(w->isEnabled()) : -1;
}

QString pillText(const QString &name, QWidget *root) {
    auto *p = findWidget<platform::Pill>(name, root);
    return p ? p->text() : QString();
}

// Clicks a widget that the page may rebuild: found anew each time it is needed.
bool clickWhenShown(const QString &name, QWidget *root) {
    // Each poll overwrites `w`, and the click follows the last poll directly, so no pointer from
    // before a rebuild is used. Waiting for the enabled state also covers buttons that appear
    // first and are switched on later.
    QWidget *w = nullptr;
    waitFor([&] { return (w = findWidget<QWidget>(name, root)) && w->isEnabled(); });
    return w && click(w);
}

}  // namespace

// One cloud serves the whole class, while the data and the signed-in context are renewed around
// each test. Qt Test calls `initTestCase` and `cleanupTestCase` once, and `init` and `cleanup`
// around every test function and every data row.
class TestTerminsScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built on `*m_cloud`, so it must go first: `cleanup` drops it after each test, and the cloud
    // is released only in `cleanupTestCase`.
    std::unique_ptr<TestContext> m_ctx;

    // Called by the tests themselves and not by `init`, because `reachedFromTheSettingsTab` signs
    // in through its own `DeskApp` instead.
    void startSignedIn() {
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }

private slots:
    // The cloud runs with access rules, so the owner needs an entry for the salon before any test
    // signs in.
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
    }
    // Seeds before every test, since the tests write to the shared cloud. `weeklyEditAndSave`, for
    // one, gives Mia an availability, and `manualDayAndDialog` starts from her again.
    void init() { seedSalon(*m_cloud); }
    // Also runs after a failed test, which may have left a dialog open. Pages are locals of the
    // tests, so they are already destroyed when the context goes. The theme is set back to dark
    // because the light row of `pictures` changes it.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        m_ctx.reset();
        core::applyAppTheme(true);
    }
    void cleanupTestCase() { m_cloud.reset(); }

    void weeklyEditAndSave() {
        startSignedIn();
        EmployeeAvailabilityPage page(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"));
        page.resize(1000, 1400);
        page.show();
        auto *picker = waitForWidget<QComboBox>("employeePicker", &page);
        QVERIFY(picker);
        // Name order: Ana, Lea, Mia; the first is selected.
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->currentText(), QString("Ana"));
        // Setting the index from code does not make a combo box emit `activated`, so the signal is
        // emitted by hand as if the user had chosen. Index 2 is Mia, e1.
        emit picker->activated(2);
        QVERIFY(waitFor([&] { return page.state().empKey() == QString("e1"); }));
        // Mia has nothing stored, so Monday starts as not working, and with no edits yet there is
        // nothing to save.
        QVERIFY(waitFor([&] { return labelText("daySubtitle:mon", &page) == "Ne radi"; }));
        QVERIFY(waitFor([&] { return enabledState("saveAvailability", &page) == 0; }));

        QVERIFY(clickWhenShown("dayHeader:mon", &page));
        QVERIFY(clickWhenShown("dayEnabled:mon", &page));
        // With no stored shift the day runs 09:00–17:00: 480 minutes in steps of 30 give 16 slots.
        QVERIFY(waitFor(
            [&] { return labelText("daySubtitle:mon", &page) == QString("09:00–17:00 • 30 min • 16 slotova"); }));
        QVERIFY(waitFor([&] { return pillText("availabilityStatus", &page) == "Nije sačuvano"; }));
        // The new break starts at 12:00 and takes one slot, leaving 15.
        QVERIFY(clickWhenShown("addBreak:mon", &page));
        QVERIFY(waitFor(
            [&] { return labelText("daySubtitle:mon", &page) == QString("09:00–17:00 • 30 min • 15 slotova"); }));
        QCOMPARE(fieldValue("breakStart:mon:0"), QString("12:00"));
        // A later break end through the time picker.
        QVERIFY(clickWhenShown("breakEnd:mon:0", &page));
        // A break of 12:00–13:00 covers the slots at 12:00 and 12:30, so 16 becomes 14.
        QVERIFY(answerTime(13, 0));
        QVERIFY(waitFor([&] { return fieldValue("breakEnd:mon:0") == "13:00"; }));
        QVERIFY(waitFor(
            [&] { return labelText("daySubtitle:mon", &page) == QString("09:00–17:00 • 30 min • 14 slotova"); }));

        QVERIFY(clickWhenShown("saveAvailability", &page));
        // Mia had no `availability` when seeded, so its mere presence shows that the save has
        // reached the backend.
        QVERIFY(waitFor([&] { return empOf(*m_cloud, "e1").contains("availability"); }));
        const QVariantMap mon =
            empOf(*m_cloud, "e1").value("availability").toMap().value("days").toMap().value("mon").toMap();
        // The expected day has no `shift` key: the default 09:00–17:00 is shown on the page but
        // not written.
        QVERIFY(docs::identicalValues(
            mon, QVariantMap{{"enabled", true}, {"periodMin", 30}, {"breaks", QVariantList{hm("12:00", "13:00")}}}));
        // The page may learn of the finished save later than the backend holds it, so its state,
        // button and pill are waited for separately.
        QVERIFY(waitFor([&] { return !page.state().dirty(); }));
        QVERIFY(waitFor([&] { return enabledState("saveAvailability", &page) == 0; }));
        QVERIFY(waitFor([&] { return pillText("availabilityStatus", &page) == "Sačuvano"; }));
    }

    void manualDayAndDialog() {
        startSignedIn();
        // The last argument opens the page on e1 directly, without going through the picker.
        EmployeeAvailabilityPage page(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"), "e1");
        page.resize(1000, 1400);
        page.show();
        QVERIFY(waitFor([&] { return page.state().empKey() == QString("e1"); }));
        QVERIFY(clickWhenShown("dayHeader:tue", &page));
        QVERIFY(clickWhenShown("dayEnabled:tue", &page));
        QVERIFY(clickWhenShown("dayManual:tue", &page));
        // A manual day without slots: the banner, the day's message, no save.
        QVERIFY(waitForWidget("availabilityErrorBanner", &page));
        QCOMPARE(labelText("dayErrorsText:tue", &page), QString("• Manual mode: dodaj bar jedan slot."));
        QVERIFY(waitFor([&] { return enabledState("saveAvailability", &page) == 0; }));

        QVERIFY(clickWhenShown("addSlot:tue", &page));
        auto *dialog = waitForWidget<QWidget>("manualSlotDialog");
        QVERIFY(dialog);
        // The first slot offered is half an hour from 10:00. The steps below build on these
        // values, so a different proposal changes their results too.
        QCOMPARE(fieldValue("manualSlotStart"), QString("10:00"));
        QCOMPARE(fieldValue("manualSlotEnd"), QString("10:30"));
        QVERIFY(click("manualSlotStart", dialog));
        // 10:45 is past the old end of 10:30, so the end becomes 10:45 plus 30 minutes, 11:15.
        QVERIFY(answerTime(10, 45));
        // A start not before the end moves the end half an hour after it.
        QCOMPARE(fieldValue("manualSlotEnd"), QString("11:15"));
        QVERIFY(!findWidget<QLabel>("manualSlotOrderError", dialog));
        // A start of 23:30 cannot have an end after it on this day: the order line shows.
        QVERIFY(click("manualSlotStart", dialog));
        // 23:40 plus 30 minutes would be 24:10; with the hour held at 23 that is 23:10, which lies
        // before the start.
        QVERIFY(answerTime(23, 40));
        QCOMPARE(fieldValue("manualSlotEnd"), QString("23:10"));
        QVERIFY(findWidget<QLabel>("manualSlotOrderError", dialog));
        QVERIFY(click("manualSlotAdd", dialog));
        QVERIFY(findWidget<QWidget>("manualSlotDialog"));  // refused: still open
        QVERIFY(click("manualSlotStart", dialog));
        QVERIFY(answerTime(10, 45));
        QCOMPARE(fieldValue("manualSlotEnd"), QString("23:10"));  // already after the start: kept
        QVERIFY(click("manualSlotEnd", dialog));
        QVERIFY(answerTime(11, 15));
        QVERIFY(!findWidget<QLabel>("manualSlotOrderError", dialog));
        // Taken from the window, so that the open dialog is in the picture together with the page
        // behind it.
        savePicture(page.window(), "availability_manual_slot_dialog");
        QVERIFY(click("manualSlotAdd", dialog));
        QVERIFY(waitFor([] { return !findWidget<QWidget>("manualSlotDialog"); }));
        // The number in the widget name is the slot's place in the day. The chip is looked up in
        // each poll, as the page rebuilds after the add.
        QVERIFY(waitFor([&] {
            auto *chip = findWidget<QToolButton>("removeSlot:tue:0", &page);
            return chip && chip->text() == "10:45 – 11:15  ✕";
        }));
        // One slot is enough to make the manual day valid: the banner goes and the save is
        // allowed.
        QVERIFY(waitFor([&] { return !findWidget<QWidget>("availabilityErrorBanner", &page); }));
        QVERIFY(waitFor([&] { return enabledState("saveAvailability", &page) == 1; }));
    }

    void specialShiftForAll() {
        startSignedIn();
        // No employee is given, so the first by name, Ana, is selected and her week supplies the
        // proposed times.
        EmployeeAvailabilityPage page(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"));
        page.resize(1000, 1400);
        page.show();
        QVERIFY(clickWhenShown("specialDateButton", &page));
        // 5 March 2026, a Thursday: Ana's stored Thursday fills the fields.
        QVERIFY(answerDate(QDate(2026, 3, 5)));
        QVERIFY(waitFor([&] {
            auto *b = findWidget<QPushButton>("specialDateButton", &page);
            return b && b->text() == "05.03.2026.";
        }));
        // Ana's Thursday is enabled but has no shift of its own, so the fields show the default
        // 09:00–17:00.
        QCOMPARE(fieldValue("specialStart"), QString("09:00"));
        QCOMPARE(fieldValue("specialEnd"), QString("17:00"));
        // Nothing is stored for this date yet, so there is nothing to remove; the button is
        // expected once the shift has been applied.
        QVERIFY(!findWidget<QWidget>("specialRemoveForAll", &page));
        QVERIFY(clickWhenShown("specialStart", &page));
        QVERIFY(answerTime(8, 0));
        QVERIFY(clickWhenShown("specialEnd", &page));
        QVERIFY(answerTime(14, 0));
        QVERIFY(clickWhenShown("specialApplyToAll", &page));
        // The wait is on e1 only, while e3 and e2 are read right after it. This counts on the
        // override reaching all active employees in one write.
        QVERIFY(waitFor([&] { return empOf(*m_cloud, "e1").value("availability").toMap().contains("dateOverrides"); }));
        const QVariantMap written = empOf(*m_cloud, "e3")
                                        .value("availability")
                                        .toMap()
                                        .value("dateOverrides")
                                        .toMap()
                                        .value("2026-03-05")
                                        .toMap();
        QCOMPARE(written.value("shift").toMap(), hm("08:00", "14:00"));
        // Lea is not active: no override.
        QVERIFY(!empOf(*m_cloud, "e2").value("availability").toMap().contains("dateOverrides"));
        QVERIFY(waitForWidget("specialRemoveForAll", &page));
        QVERIFY(waitFor(
            [] { return labelText("snackbarText") == "Posebna smjena je sačuvana za sve aktivne radnike."; }, 15000));
    }

    void closedDaysAddAndDelete() {
        startSignedIn();
        BusinessClosedDaysInListDocScreen screen(m_ctx->context(),
                                                 base::BusinessPath::fromCityCollection(kCity, "alpha"));
        screen.resize(900, 800);
        screen.show();
        // Only Ana has this closed day in the seed, yet the screen for the whole salon lists it.
        QVERIFY(waitForWidget("closedDayRow:2026-01-01", &screen));
        // Adding before a date is chosen must only bring up the message, so this step has to come
        // before the date is picked.
        QVERIFY(click("closedDayAdd", &screen));
        QVERIFY(waitFor([] { return labelText("snackbarText") == "Izaberi datum."; }));
        QVERIFY(click("closedDayPickDate", &screen));
        QVERIFY(answerDate(QDate(2026, 3, 8)));
        QCOMPARE(findWidget<QPushButton>("closedDayPickDate", &screen)->text(), QString("08.03.2026"));
        // The spaces around the reason check trimming: both the row and the backend must hold
        // "Praznik".
        findWidget<QPlainTextEdit>("closedDayReason", &screen)->setPlainText("  Praznik  ");
        QVERIFY(click("closedDayAdd", &screen));
        QWidget *row = waitForWidget("closedDayRow:2026-03-08", &screen);
        QVERIFY(row);
        QCOMPARE(labelText("closedDayTitle", row), QString("08.03.2026"));
        QCOMPARE(labelText("closedDayReasonText", row), QString("Praznik"));
        // The row shows the desk's own write at once; the backend holds it once the commit is through.
        for (const QString id : {"e1", "e2", "e3"})
            QVERIFY(waitFor([&] {
                // All three are checked, Lea included: a closed day also goes to inactive
                // employees, unlike the special shift.
                return empOf(*m_cloud, id)
                           .value("vacationsMap")
                           .toMap()
                           .value("2026-03-08")
                           .toMap()
                           .value("reason")
                           .toString() == QString("Praznik");
            }));
        // A finished add empties the form: the reason is cleared and the date button returns to
        // its prompt.
        QVERIFY(
            waitFor([&] { return findWidget<QPlainTextEdit>("closedDayReason", &screen)->toPlainText().isEmpty(); }));
        QCOMPARE(findWidget<QPushButton>("closedDayPickDate", &screen)->text(), QString("Izaberi datum"));

        QVERIFY(clickWhenShown("closedDayDelete:2026-01-01", &screen));
        // The delete asks first; the row goes only after the confirmation.
        QVERIFY(waitForWidget("dialogAction_confirm"));
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(waitFor([&] { return !findWidget<QWidget>("closedDayRow:2026-01-01", &screen); }));
        // Read without a wait: the backend is expected to have dropped the entry by the time the
        // row is gone.
        QVERIFY(!empOf(*m_cloud, "e3").value("vacationsMap").toMap().contains("2026-01-01"));
        QVERIFY(waitFor([] { return labelText("snackbarText") == "Neradni dan obrisan svim radnicima."; }, 15000));
    }

    void reachedFromTheSettingsTab() {
        // The whole desk on the shared cloud, with its own session and router, so `m_ctx` stays
        // empty in this test.
        DeskApp desk(*m_cloud);
        QVERIFY(desk.signInThroughThePage());
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 10000));
        // Reaching the home page is not enough: the settings pages work on the selected store, so
        // the test waits for the session to have one before it moves on.
        QVERIFY(waitFor([&] { return desk.session()->selectedStore().has_value(); }));
        desk.router()->go(QStringLiteral("/settings"));
        QVERIFY(clickWhenShown("settingsEntry:availability", desk.window()));
        auto *page = waitForWidget<EmployeeAvailabilityPage>("EmployeeAvailabilityPage", desk.window());
        QVERIFY(page);
        // A selected employee shows that the page has loaded the list and is not just an empty
        // frame.
        QVERIFY(waitFor([&] { return page->state().empKey().has_value(); }));
        // Shown in the hub's pane, whose first page has no way back; the next row replaces it.
        QCOMPARE(desk.location(), QStringLiteral("/settings"));
        // The back button may be left out or only hidden; both count as no way back.
        QWidget *back = findWidget<QWidget>("availabilityBack", page);
        QVERIFY(!back || !back->isVisible());
        QVERIFY(clickWhenShown("settingsEntry:closed_days", desk.window()));
        QVERIFY(waitForWidget<BusinessClosedDaysInListDocScreen>("BusinessClosedDaysInListDocScreen", desk.window()));
    }

    // Runs `pictures` twice, once per theme, each with fresh data and a fresh sign-in.
    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pictures() {
        QFETCH(bool, dark);
        // Set before any page is built, so the widgets are created under the theme being pictured.
        core::applyAppTheme(dark);
        startSignedIn();
        {
            // The block ends the availability page's life before the closed-days screen is opened.
            EmployeeAvailabilityPage page(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                          "e3");
            page.resize(1100, 1500);
            page.show();
            QVERIFY(waitFor([&] { return page.state().empKey() == QString("e3"); }));
            // Monday shows computed slots around a break and Wednesday the manual ones, so one
            // picture holds both kinds of day.
            for (const QString day : {"mon", "wed"}) QVERIFY(clickWhenShown("dayHeader:" + day, &page));
            QVERIFY(clickWhenShown("specialDateButton", &page));
            QVERIFY(answerDate(QDate(2026, 3, 5)));
            // The picture waits for both opened days; `removeSlot:wed:1` is the second and last of
            // Wednesday's seeded slots.
            QVERIFY(waitForWidget("slotStarts:mon", &page));
            QVERIFY(waitForWidget("removeSlot:wed:1", &page));
            savePicture(&page, dark ? "employee_availability_dark" : "employee_availability_light");
        }
        BusinessClosedDaysInListDocScreen screen(m_ctx->context(),
                                                 base::BusinessPath::fromCityCollection(kCity, "alpha"));
        screen.resize(900, 700);
        screen.show();
        QVERIFY(waitForWidget("closedDayRow:2026-01-01", &screen));
        savePicture(&screen, dark ? "closed_days_dark" : "closed_days_light");
    }
};

// The class with `Q_OBJECT` is defined in a .cpp, so the generated .moc has to be included after
// it.
ZD_REGISTER_TEST(TestTerminsScreens)
#include "shared/base/business_path.h"
#include "tst_termins_screens.moc"
