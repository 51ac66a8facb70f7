// The reports tab over the real backend with the report seed: the home page by role and pay
// switch, presets and the range picker, the money filter dialog, runner to details and back,
// the failure snack bar, a store switch under open details, the months picker, the worker
// overview, and their pictures.
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/reports/months_picker_sheet.h"
#include "features/reports/report_details_page.h"
#include "features/reports/report_money_filter.h"
#include "features/reports/report_money_filter_dialog.h"
#include "features/reports/reports_controller.h"
#include "features/reports/reports_home_page.h"
#include "features/reports/reports_range_picker_sheet.h"
#include "features/reports/reports_router_page.h"
#include "features/reports/reports_runner_page.h"
#include "features/reports/worker_overview_page.h"
#include "platform/desktop/clock.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/report_seed.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace testsupport;
using reports::ReportType;

namespace {

const QString kBusiness = ReportSeed::kBusiness;  // business_sarajevo/salon_r
const QString kManager = QStringLiteral("menadzer@salon.ba");
const QString kPlus = QStringLiteral("plus@salon.ba");

// The employeeId key is added just when an id is given, so owner and manager entries go without
// it; the employee_plus account is tied to employee e1.
QVariantMap entry(const QString &business, const QString &role, const QString &employeeId = {}) {
    QVariantMap e = accessEntry(business, role, QStringLiteral("slots"), QStringLiteral("Salon R"));
    if (!employeeId.isEmpty()) e.insert(QStringLiteral("employeeId"), employeeId);
    return e;
}

QString labelText(const QString &name, QWidget *root = nullptr) {
    auto *l = findWidget<QLabel>(name, root);
    if (auto *cut = qobject_cast<platform::ElidedLabel *>(l)) return cut->fullText();
    return l ? l->text() : QStringLiteral("<none: %1>").arg(name);
}

// Waits for the text, as the snack bar may come after a request has finished. With prefix set just
// the beginning has to match, for messages that end in the server's own words. When the wait runs
// out, whatever is on show is logged, because a bare false would not tell a missing message from a
// wrong one.
bool snackbarShows(QWidget *context, const QString &text, bool prefix = false) {
    const bool shown = waitFor([&] {
        auto *s = platform::Snackbar::current(context);
        return s && (prefix ? s->text().startsWith(text) : s->text() == text);
    });
    if (!shown) {
        auto *s = platform::Snackbar::current(context);
        qWarning().noquote() << "snack bar shows:" << (s ? s->text() : QStringLiteral("nothing"));
    }
    return shown;
}

// Makes a key for the seeded salon whichever store is selected; detailsFollowTheSelectedStore uses
// this to open a runner for a store that is no longer the selected one.
reports::ReportKey key(ReportType type, const QString &start, const QString &end) {
    return {base::BusinessPath::parse(QStringLiteral("business_sarajevo/salon_r")), type, start, end};
}

}  // namespace

// The cloud is filled once, while each slot that needs the reports tab calls open() to get its own
// context and navigator, and cleanup() drops them again. No page or overlay passes from one slot
// to the next.
class TestReportsScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // The three members depend on each other in this order: the pages in m_nav use the context,
    // and the context uses the cloud. They have to be released from last to first.
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<platform::Navigator> m_nav;

    // Signs in, brings kBusiness to the front and shows the tab at the given size. A failed
    // QVERIFY in here returns from open() alone and not from the slot that called it, so each slot
    // checks home() right after.
    void open(const QString &email, int width = 1280, int height = 720) {
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(email));
        QVERIFY(waitFor([&] { return m_ctx->session().selectedStore().has_value(); }));
        // The owner has two salons, and the sign-in may settle on either. The tests expect the
        // data of kBusiness, so it is selected here when it is not already the current one.
        if (m_ctx->session().selectedStore()->businessPath != kBusiness) {
            for (const core::StoreContext &s : m_ctx->session().access()->stores())
                if (s.businessPath == kBusiness) await(m_ctx->session().selectStore(s));
        }
        QCOMPARE(m_ctx->session().selectedStore()->businessPath, kBusiness);
        m_nav = std::make_unique<platform::Navigator>(QStringLiteral("reports"));
        // Sized before it is shown and before the page is pushed, so the home page gets the
        // requested width from the start.
        m_nav->resize(width, height);
        m_nav->show();
        m_nav->push(new reports::ReportsRouterPage(m_ctx->context()));
        // The home page settles on the layout of its width before anything is clicked.
        QVERIFY(waitFor([&] {
            auto *h = findWidget<reports::ReportsHomePage>("reportsHomePage", m_nav.get());
            return h && h->isDesktopLayout() == (width >= reports::ReportsHomePage::kDesktopBreakpoint);
        }));
    }
    // Looks the page up again on each call instead of keeping a pointer, as a store switch can put
    // a new home page in its place. It gives null when the wait runs out.
    reports::ReportsHomePage *home() { return waitForWidget<reports::ReportsHomePage>("reportsHomePage", m_nav.get()); }

private slots:
    // The cloud is made with Access::Rules. The salon, its staff and the three accounts are all in
    // place before the first slot signs anyone in.
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        m_cloud->seedAll(ReportSeed::smallWeek());
        m_cloud->seed(kBusiness, {{"name", "Salon R"}});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        // Belma has no displayName and is not active, so the filter dialog must build her name
        // from the first and last name and mark it; moneyFilterDialogSaves expects "Belma B
        // (neaktivan)".
        m_cloud->seed(
            kBusiness + "/employees/list",
            {{"emps",
              QVariantMap{
                  {"e1", QVariantMap{{"displayName", "Amra"}, {"sortOrder", 1}}},
                  {"e2",
                   QVariantMap{{"firstName", "Belma"}, {"lastName", "B"}, {"isActive", false}, {"sortOrder", 2}}}}}});
        // Three accounts, one for each row of homeByRoleAndPay. The owner's second salon is there
        // for the store switch, and the manager's account alone is given the pay feature.
        addOwner(*m_cloud, kOwner, {entry(kBusiness, "owner"), entry(kAlpha, "owner")});
        addOwner(*m_cloud, kManager, {entry(kBusiness, "manager")}, true, {{"features", QVariantMap{{"pay", true}}}});
        addOwner(*m_cloud, kPlus, {entry(kBusiness, "employee_plus", "e1")});
        // The seed's week is 2 to 8 March 2025: "today" is its last day.
        platform::Clock::setNowForTesting(
            [] { return QDateTime(QDate(2025, 3, 8), QTime(12, 0), QTimeZone("Europe/Sarajevo")); });
    }
    // Runs after each slot and each data row, also after a failed one. Overlays go first as they
    // lie over the pages, then the pages, then the context those pages use. The light theme is put
    // back because the dark rows change it for the whole application.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        m_nav.reset();
        m_ctx.reset();
        core::applyAppTheme(false);
    }
    // Takes the fixed time away again by setting an empty function.
    void cleanupTestCase() {
        platform::Clock::setNowForTesting({});
        m_cloud.reset();
    }

    // The expected sight for each account: payroll appears with the pay feature, the filter
    // settings appear for the owner, and an employee_plus is left without finance and the vacation
    // card too. The overview card is checked for all three.
    void homeByRoleAndPay_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("payroll");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("vacation");
        QTest::addColumn<bool>("finance");
        QTest::newRow("owner, pay off") << kOwner << false << true << true << true;
        QTest::newRow("manager, pay on") << kManager << true << false << true << true;
        QTest::newRow("employee_plus") << kPlus << false << false << false << false;
    }
    void homeByRoleAndPay() {
        QFETCH(QString, email);
        QFETCH(bool, payroll);
        QFETCH(bool, settings);
        QFETCH(bool, vacation);
        QFETCH(bool, finance);
        open(email);
        QVERIFY(home());
        QVERIFY(findWidget("reportCard_overview", m_nav.get()));
        // Comparing presence with the expected flag works both ways: a card that is missing fails,
        // and so does one shown to a role that should not see it.
        QCOMPARE(findWidget("reportCard_payroll", m_nav.get()) != nullptr, payroll);
        QCOMPARE(findWidget("reportCard_finance", m_nav.get()) != nullptr, finance);
        QCOMPARE(findWidget("reportsVacationCard", m_nav.get()) != nullptr, vacation);
        QCOMPARE(findWidget("reportsMoneyFilterSettings", m_nav.get()) != nullptr, settings);
        // With the clock set to 8 March 2025 the vacation period is the one begun on 1 July 2024.
        if (vacation) {
            QCOMPARE(labelText("reportsVacationCard_subtitle"),
                     QString::fromUtf8("Aktivni period: 01.07.2024. – 30.06.2025."));
            // Drawn whole inside its tile at the window's first size: two lines at most.
            auto *period = findWidget<platform::ElidedLabel>("reportsVacationCard_subtitle", m_nav.get());
            QVERIFY(waitFor([&] { return shownWhole(period); }));
            // The label's shown text holds its own line breaks, so the number of lines is the
            // breaks plus one. The height is then measured against that number: two lines need at
            // least twice the line spacing, otherwise the lower one would be cut.
            const int lines = int(period->text().count(u'\n')) + 1;
            QVERIFY(lines <= 2);
            QVERIFY(period->height() >= lines * period->fontMetrics().lineSpacing());
        }
    }

    // Presets, the warning without a period, the runner handing over to the details and back.
    void runnerToDetailsAndBack() {
        open(kOwner);
        QVERIFY(home());
        // No period is chosen yet, so the card must answer with the warning and push nothing; the
        // navigator still holds the home page alone.
        QVERIFY(click("reportCard_overview", m_nav.get()));
        QVERIFY(snackbarShows(m_nav.get(), "Molim te izaberi dane."));
        QCOMPARE(m_nav->count(), 1);

        QVERIFY(click("reportsPreset_7", m_nav.get()));
        QVERIFY(click("reportsPreset_7", m_nav.get()));  // the same period again: still highlighted
        // The chip is looked up again on every poll, so the check also holds if the page has
        // rebuilt its chips after the click.
        QVERIFY(waitFor([&] {
            auto *chip = findWidget("reportsPreset_7", m_nav.get());
            return chip && chip->property("selected").toBool();
        }));
        // Seven days with today as the last: from 8 March back to 2 March, both ends counted. The
        // same range has to appear on the range card and under the report cards.
        QCOMPARE(home()->selectedRange()->start, QDate(2025, 3, 2));
        QCOMPARE(labelText("reportsRangeCard_title", m_nav.get()), QStringLiteral("02.03.25 → 08.03.25"));
        QCOMPARE(labelText("reportCard_finance_subtitle", m_nav.get()), QStringLiteral("02.03.25 → 08.03.25"));

        QVERIFY(click("reportCard_overview", m_nav.get()));
        auto *details = waitForWidget<reports::ReportDetailsPage>("reportDetailsPage", m_nav.get(), 15000);
        QVERIFY(details);
        // Read from the stack the test itself filled: home and details make 2. A runner left
        // underneath would make 3, and going back would land on it instead of on the home page.
        QVERIFY(details->showsReport());
        QCOMPARE(m_nav->count(), 2);  // the runner gave its place to the details
        QVERIFY(details->response().contains("overview"));
        QCOMPARE(labelText("reportShellRange", details), QStringLiteral("2025-03-02 - 2025-03-08"));
        // Going back may take a moment, so both the count and the visibility of the page
        // underneath are waited for before the home page is read.
        QVERIFY(m_nav->maybePop());
        QVERIFY(waitFor([&] { return m_nav->count() == 1 && m_nav->topPage()->isVisible(); }));
        QVERIFY(home()->selectedRange().has_value());  // the home page kept its period
    }

    // A salon with a dozen employees: the dialog fits a window of the first size, "Sačuvaj" in
    // sight without a scroll.
    void moneyFilterFitsTheWindow_data() { addLookRows(); }
    // Needs no account and no cloud: the dialog is opened over a plain window with a made-up staff
    // of twelve.
    void moneyFilterFitsTheWindow() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        QWidget window;
        window.resize(kWindowFirstSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<reports::ReportEmployeeFilterOption> staff;
        for (int i = 1; i <= 12; ++i) staff.append({QStringLiteral("e%1").arg(i), QStringLiteral("Radnik %1").arg(i)});
        auto shown = reports::ReportMoneyFilterDialog::show(&window, {}, staff);
        auto *save = waitForWidget<QAbstractButton>("dialogAction_save");
        QVERIFY(save);
        // Lets the layout finish before the button's place is measured.
        processQueued();
        QVERIFY(shownWhole(save));
        // Both rectangles are turned into global coordinates, so the check holds whatever widgets
        // lie between the button and the window.
        QVERIFY(QRect(window.mapToGlobal(QPoint()), window.size())
                    .contains(QRect(save->mapToGlobal(QPoint()), save->size())));
        QVERIFY(findWidget("moneyFilterEmployee_e1"));
        savePicture(&window, dark ? "reports_money_filter_staff_dark" : "reports_money_filter_staff_light");
        // Waits until the dialog is really gone, because the window under it is a local variable
        // and is destroyed when the slot ends.
        platform::ModalOverlay::dismissAll();
        QVERIFY(waitFor([&] { return !findWidget("dialogAction_save"); }));
    }

    // The runner is pushed directly, as the range picker would cut such a period to 31 days before
    // it could be asked for. 1 January to 31 March 2025 is 31 + 28 + 31 days.
    void failureClosesTheRunner() {
        open(kOwner);
        QVERIFY(home());
        // 90 days: the function refuses it.
        m_nav->push(
            new reports::ReportsRunnerPage(m_ctx->context(), key(ReportType::finance, "2025-01-01", "2025-03-31")));
        QVERIFY(snackbarShows(m_nav.get(), QString::fromUtf8("Greška pri učitavanju izvještaja: "), true));
        // The runner takes itself off the stack after the failure, and the user is back on the
        // home page with the message in sight.
        QVERIFY(waitFor([&] { return m_nav->count() == 1; }));
        QVERIFY(!m_ctx->context().get<reports::ReportsController>().lastFailure().isEmpty());
    }

    void detailsFollowTheSelectedStore() {
        open(kOwner);
        QVERIFY(home());
        // An answer with an empty finance section is handed over directly, so the details page has
        // something to show without a request.
        auto *details = new reports::ReportDetailsPage(
            m_ctx->context(), key(ReportType::finance, "2025-03-02", "2025-03-08"), {{"finance", QVariantMap{}}});
        m_nav->push(details);
        QVERIFY(details->showsReport());
        core::StoreContext other;
        for (const core::StoreContext &s : m_ctx->session().access()->stores())
            if (s.businessPath == kAlpha) other = s;
        QVERIFY(!other.businessPath.isEmpty());
        // The switch is expected to delete the details page. The QPointer turns null when that
        // happens, whereas the plain pointer must not be touched after the next line.
        QPointer<reports::ReportDetailsPage> shown(details);
        await(m_ctx->session().selectStore(other));
        // Not an access text for a store the tab no longer shows: the new store's menu.
        QVERIFY(waitFor([&] { return !shown && m_nav->count() == 1; }));
        // home() may give null while the pages change places, so it is checked before its business
        // is read.
        QVERIFY(waitFor([&] { return home() && home()->business().path() == kAlpha; }));
        QVERIFY(findWidget("reportCard_overview", m_nav.get()));
        // A runner opened for the store no longer selected closes without asking.
        m_nav->push(
            new reports::ReportsRunnerPage(m_ctx->context(), key(ReportType::finance, "2025-03-02", "2025-03-08")));
        // The runner must really be on the stack first; otherwise the count of 1 waited for below
        // would be true from the start and prove nothing.
        QCOMPARE(m_nav->count(), 2);
        QVERIFY(waitFor([&] { return m_nav->count() == 1; }));
    }

    // Each opening makes a new sheet, so the pointer is fetched again after each click on the
    // range card. The slot goes through a swap, a cut and a close without confirming.
    void rangePickerTaps() {
        open(kOwner);
        QVERIFY(home());
        QVERIFY(click("reportsRangeCard", m_nav.get()));
        auto *sheet = waitForWidget<reports::detail::ReportsRangePickerSheet>("reportsRangePicker");
        QVERIFY(sheet);
        QCOMPARE(labelText("rangePickerMonth", sheet), QStringLiteral("Mart 2025"));
        // Nothing is chosen on the first opening, so there is no range to confirm yet.
        QVERIFY(!findWidget<QAbstractButton>("rangePickerConfirm", sheet)->isEnabled());
        QVERIFY(click(sheet->dayCell(5)));
        QVERIFY(click(sheet->dayCell(3)));  // before the start: the two swap
        QCOMPARE(labelText("rangePickerStatus", sheet), QStringLiteral("03.03.25 → 05.03.25"));
        QVERIFY(click("rangePickerConfirm", sheet));
        QVERIFY(waitFor([&] {
            return home()->selectedRange() == reports::ReportRange{QDate(2025, 3, 3), QDate(2025, 3, 5)};
        }));

        // Reopened on the page's range; 31 March back to 15 January is cut to 31 days.
        QVERIFY(click("reportsRangeCard", m_nav.get()));
        sheet = waitForWidget<reports::detail::ReportsRangePickerSheet>("reportsRangePicker");
        QVERIFY(sheet);
        // The sheet opens with 3 to 5 March already chosen. A tap on a complete range starts a new
        // one, so the 31st becomes its first end and the old days are forgotten.
        QVERIFY(click(sheet->dayCell(31)));
        QVERIFY(click("rangePickerPrev", sheet));
        QVERIFY(click("rangePickerPrev", sheet));
        QCOMPARE(labelText("rangePickerMonth", sheet), QStringLiteral("Januar 2025"));
        // The earlier tap becomes the start: 15 January to 31 March would be 76 days. The cut
        // keeps the start and moves the end to 31 days in all: 17 days in January and 14 in
        // February, so it ends on 14 February.
        QVERIFY(click(sheet->dayCell(15)));
        QVERIFY(click("rangePickerConfirm", sheet));
        QVERIFY(snackbarShows(m_nav.get(), "Period je ograničen na maksimalno 31 dan."));
        QCOMPARE(*home()->selectedRange(), (reports::ReportRange{QDate(2025, 1, 15), QDate(2025, 2, 14)}));

        // Closed with its button: the range stays.
        QVERIFY(click("reportsRangeCard", m_nav.get()));
        sheet = waitForWidget<reports::detail::ReportsRangePickerSheet>("reportsRangePicker");
        // A tap inside the sheet is a draft. The page's range changes with the confirm button, so
        // closing the sheet after this tap must leave 15 January as the start.
        QVERIFY(click(sheet->dayCell(1)));
        QVERIFY(click("rangePickerClose", sheet));
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
        QCOMPARE(home()->selectedRange()->start, QDate(2025, 1, 15));
    }

    // The months report takes its period from the picker, so its card opens the sheet without the
    // warning the overview card gives when no dates are chosen.
    void monthsPickerRunsTheMonthsReport() {
        open(kOwner);
        QVERIFY(home());
        QVERIFY(click("reportCard_months", m_nav.get()));  // no period needed
        auto *sheet = waitForWidget<reports::MonthsPickerSheet>("monthsPickerSheet");
        QVERIFY(sheet);
        QVERIFY(findWidget("monthBox_2025-03", sheet));
        // March 2025, the current month, is chosen when the sheet opens. This tap takes it out
        // again and leaves nothing selected, which shows the hint and disables the run button.
        QVERIFY(click("monthChip_3", sheet));
        QCOMPARE(labelText("monthsNone", sheet), QStringLiteral("Odaberi najmanje jedan mjesec."));
        QVERIFY(!findWidget<QAbstractButton>("monthsRun", sheet)->isEnabled());
        QVERIFY(click("monthChip_2", sheet));
        // The chips carry just the month's number, so the year on show decides what a tap means:
        // chip 12 is now December 2024. February 2025 stays selected while another year is shown.
        QVERIFY(click("monthsPrevYear", sheet));
        QVERIFY(click("monthChip_12", sheet));
        // Sorted by year and month, not by the order of the taps, in which February came first.
        QCOMPARE(sheet->state().buildSelectedYmSorted(), (QStringList{"2024-12", "2025-02"}));
        QVERIFY(click("monthsRun", sheet));
        auto *details = waitForWidget<reports::ReportDetailsPage>("reportDetailsPage", m_nav.get(), 15000);
        QVERIFY(details);
        QCOMPARE(details->key().type, ReportType::months);
        // The key spans from the first day of the earliest month to the last day of the latest.
        // January 2025 lies inside that span though it was not chosen, so the list of months, not
        // the dates, says what was picked.
        QCOMPARE(details->key().startYmd, QStringLiteral("2024-12-01"));
        QCOMPARE(details->key().endYmd, QStringLiteral("2025-02-28"));
        QVERIFY(details->response().contains("months"));
    }

    // Goes through the dialog by hand and then reads the stored choice back through the
    // preferences, so both the boxes and the saving are covered.
    void moneyFilterDialogSaves() {
        open(kOwner);
        QVERIFY(home());
        QVERIFY(click("reportsMoneyFilterSettings", m_nav.get()));
        auto *dialog = waitForWidget("reportMoneyFilterDialog", nullptr, 10000);
        QVERIFY(dialog);
        QCOMPARE(findWidget<QCheckBox>("moneyFilterEmployee_e2", dialog)->text(),
                 QStringLiteral("Belma B (neaktivan)"));
        QVERIFY(findWidget<QCheckBox>("moneyFilterDone", dialog)->isChecked());  // the default
        // One box stands for all the reasons and shows their state: empty for none, full for all,
        // partial for some. A click on it from empty selects all; a click from partial clears them
        // and does not fill up the rest.
        auto *reasons = findWidget<QCheckBox>("moneyFilterReasons", dialog);
        QCOMPARE(reasons->checkState(), Qt::Unchecked);
        QVERIFY(click(reasons));  // none: all six
        QCOMPARE(reasons->checkState(), Qt::Checked);
        QVERIFY(click("moneyFilterReason_duplicate", dialog));
        QCOMPARE(reasons->checkState(), Qt::PartiallyChecked);
        QVERIFY(click(reasons));  // some: none
        QCOMPARE(reasons->checkState(), Qt::Unchecked);
        QVERIFY(click("moneyFilterReason_other", dialog));
        // Every employee left out: no save.
        QVERIFY(click("moneyFilterAllEmployees", dialog));
        // A report over no employees makes no sense, so the dialog shows its error and blocks
        // saving until one is back. Ticking e1 again leaves e2 as the one excluded, which is what
        // the stored filter is compared with below.
        QVERIFY(findWidget("moneyFilterEmployeeError", dialog)->isVisible());
        QVERIFY(!findWidget<QAbstractButton>("dialogAction_save", dialog)->isEnabled());
        QVERIFY(click("moneyFilterEmployee_e1", dialog));
        // The actions stand below the list, where the dialog may have to be scrolled to.
        findWidget<QAbstractButton>("dialogAction_save", dialog)->click();
        QVERIFY(snackbarShows(m_nav.get(), QString::fromUtf8("Podešavanje izvještaja je sačuvano na ovom uređaju.")));
        // Loaded with false for the others, so the default could not supply the reason "other": it
        // can come from the saved choice alone. The finished reservations stay on because that box
        // was left as it was.
        const reports::ReportMoneyFilterSelection saved = reports::ReportMoneyFilterPreferences::load(kBusiness, false);
        QVERIFY(saved.isExplicit);
        QVERIFY(saved.filter.done);
        QCOMPARE(saved.filter.cancelledReasons, QSet<QString>{"other"});
        QCOMPARE(saved.filter.excludedEmployeeIds, QSet<QString>{"e2"});

        // Cancelled: the stored choice stays.
        QVERIFY(click("reportsMoneyFilterSettings", m_nav.get()));
        // Waits for the second dialog; the pointer from before belongs to the one already closed.
        dialog = waitForWidget("reportMoneyFilterDialog", nullptr, 10000);
        QVERIFY(click("moneyFilterDone", dialog));
        findWidget<QAbstractButton>("dialogAction_cancel", dialog)->click();
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
        // The box for finished reservations was unticked before cancelling, so a dialog that
        // stored each change at once would give false here.
        QVERIFY(reports::ReportMoneyFilterPreferences::load(kBusiness, false).filter.done);
    }

    // For an employee_plus the same overview card leads to the worker's own page, which loads its
    // answer itself, so no runner or details page is waited for.
    void workerOverview() {
        open(kPlus);
        QVERIFY(home());
        QVERIFY(click("reportsPreset_7", m_nav.get()));
        QVERIFY(click("reportCard_overview", m_nav.get()));
        auto *page = waitForWidget<reports::WorkerOverviewPage>("workerOverviewPage", m_nav.get());
        QVERIFY(page);
        QVERIFY(waitForWidget("workerOverviewView", page, 15000));
        // The amount is checked by its form, a decimal comma and the currency at the end, and not
        // by its figure.
        QVERIFY(labelText("workerTotal", page).endsWith(" KM"));
        QVERIFY(labelText("workerTotal", page).contains(','));
        QCOMPARE(labelText("workerTotals_0", page), QStringLiteral("UKUPNO"));

        // Refresh: disabled while it loads, a new request each time.
        auto *refresh = findWidget<QToolButton>("workerRefresh", page);
        // The button's state is read straight after the click, while the request is still running,
        // and again once the page says it has finished.
        QVERIFY(click(refresh));
        QVERIFY(!refresh->isEnabled());
        QVERIFY(waitFor([&] { return !page->isLoading(); }, 15000));
        QVERIFY(refresh->isEnabled());

        // At 700 the four cards stand two by two.
        m_nav->resize(700, 720);
        // In a single row the two cards would share the same y. More than 20 pixels between them
        // means the total has moved to the second row and is not just slightly offset.
        QVERIFY(waitFor([&] {
            auto *a = findWidget("workerTotalReservations", page);
            auto *c = findWidget("workerTotal", page);
            return a && c && c->mapTo(page, QPoint()).y() > a->mapTo(page, QPoint()).y() + 20;
        }));

        // A period the function refuses: the page's own text and a retry.
        m_nav->push(
            new reports::WorkerOverviewPage(m_ctx->context(), key(ReportType::overview, "2025-01-01", "2025-03-31")));
        QVERIFY(waitFor(
            [&] {
                return labelText("workerFailure", m_nav->topPage()) ==
                       QStringLiteral("Učitavanje pregleda nije uspjelo. Pokušajte ponovo.");
            },
            15000));
        QVERIFY(findWidget("workerRetry", m_nav->topPage()));
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // One long path through the tab for each look. The theme is set before open(), so the pages
    // are built with the right colours from the start.
    void pictures() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString look = dark ? "_dark" : "_light";
        open(kOwner, 1440, 800);
        QVERIFY(home());
        QVERIFY(click("reportsPreset_7", m_nav.get()));
        // At their own widths, not the usual 1280 of savePicture.
        QVERIFY(QDir().mkpath(outputDir()));
        QVERIFY(m_nav->grab().save(outputDir() + "/reports_home_1440" + look + ".png"));
        m_nav->resize(1000, 720);
        // The layout switch may come after the resize, so the narrow layout is waited for before
        // the grab; otherwise the picture could show the wide one squeezed. The same wait follows
        // the way back to 1280.
        QVERIFY(waitFor([&] { return !home()->isDesktopLayout() && findWidget("reportsRangeCard", m_nav.get()); }));
        QVERIFY(m_nav->grab().save(outputDir() + "/reports_home_1000" + look + ".png"));
        m_nav->resize(1280, 720);
        QVERIFY(waitFor([&] { return home()->isDesktopLayout() && findWidget("reportsRangeCard", m_nav.get()); }));
        QVERIFY(!savePicture(m_nav.get(), "reports_home" + look).isEmpty());

        QVERIFY(click("reportsRangeCard", m_nav.get()));
        QVERIFY(waitForWidget("reportsRangePicker"));
        QVERIFY(!savePicture(m_nav.get(), "reports_range_picker" + look).isEmpty());
        // Each overlay is closed before the next card is clicked, since an open one lies over the
        // home page and would be in the way of the click and in the next picture.
        platform::ModalOverlay::dismissAll();
        QVERIFY(click("reportCard_months", m_nav.get()));
        QVERIFY(waitForWidget("monthsPickerSheet"));
        QVERIFY(!savePicture(m_nav.get(), "reports_months_picker" + look).isEmpty());
        platform::ModalOverlay::dismissAll();
        QVERIFY(click("reportsMoneyFilterSettings", m_nav.get()));
        QVERIFY(waitForWidget("reportMoneyFilterDialog", nullptr, 10000));
        QVERIFY(!savePicture(m_nav.get(), "reports_money_filter" + look).isEmpty());
        platform::ModalOverlay::dismissAll();

        m_nav->push(
            new reports::ReportsRunnerPage(m_ctx->context(), key(ReportType::finance, "2025-03-02", "2025-03-08")));
        // Taken straight after the push, while the runner is still loading. It gives its place to
        // the details as soon as the answer is there, so waiting first would lose this picture.
        QVERIFY(!savePicture(m_nav.get(), "reports_runner" + look).isEmpty());
        QVERIFY(waitForWidget("reportDetailsPage", m_nav.get(), 15000));
        QVERIFY(!savePicture(m_nav.get(), "reports_details" + look).isEmpty());

        // open() replaces the context before the navigator. Without these two lines the old
        // context would be destroyed while the owner's pages still use it, so the pages are
        // dropped first, as in cleanup().
        m_nav.reset();
        m_ctx.reset();
        open(kPlus);
        QVERIFY(home());
        m_nav->push(
            new reports::WorkerOverviewPage(m_ctx->context(), key(ReportType::overview, "2025-03-02", "2025-03-08")));
        QVERIFY(waitForWidget("workerOverviewView", m_nav->topPage(), 15000));
        QVERIFY(!savePicture(m_nav.get(), "reports_worker_overview" + look).isEmpty());
    }
};

ZD_REGISTER_TEST(TestReportsScreens)
#include "tst_reports_screens.moc"
