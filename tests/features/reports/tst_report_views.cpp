// The report views on the function's answer for a busy month of the seeded salon (TestCloud),
// and on hand-made sections where an edge shows: the layouts that follow the width, the tables
// that open and close, the pinned payroll column, the heat map's pixels and tooltips, texts shown
// as typed, the vacation report's states over the employees cache; pictures light and dark.

#include "core/app_context.h"
#include "core/firebase/callable_fallback.h"
#include "features/calendar/common/employees_store.h"
#include "features/reports/slots_final/cancellations/reports_cancellations_page.h"
#include "features/reports/slots_final/clients/reports_clients_page.h"
#include "features/reports/slots_final/employees/reports_employees_page.h"
#include "features/reports/slots_final/finance/reports_finance_page.h"
#include "features/reports/slots_final/months/reports_months_page.h"
#include "features/reports/slots_final/overview/overview_report_view.h"
#include "features/reports/slots_final/payroll/reports_payroll_page.h"
#include "features/reports/slots_final/reservation_details/reservation_details_report_view.h"
#include "features/reports/slots_final/reservations/reservations_report_view.h"
#include "features/reports/slots_final/services/reports_services_page.h"
#include "features/reports/slots_final/views/report_heat_canvas.h"
#include "features/reports/slots_final/views/report_table_canvas.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "features/reports/vacation_report_page.h"
#include "platform/desktop/clock.h"
#include "platform/ui/theme.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"
#include "support/await_task.h"
#include "support/report_seed.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace reports;
using testsupport::ReportSeed;

namespace {

// initTestCase gives the signed-in owner access to kBusy and kVacation. The first is filled with
// reservations there; the second has no data until vacationPageStates seeds its employees.
const QString kBusy = QStringLiteral("business_sarajevo/salon_busy");
const QString kVacation = QStringLiteral("business_sarajevo/salon_vacation");
const QString kHidden = QStringLiteral("business_sarajevo/salon_hidden");

// A window of the given size holding one view.
struct Host {
    // Owns the view as well. The layout makes the view a child of this window, so the window
    // deletes it when Host goes out of scope; a view handed to Host must not be deleted by the
    // test or put in a second Host.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget *view;
    // The window is shown and the queue run before the constructor returns, so a test can read
    // positions, widths and visibility at once. Measured earlier, the children would still have
    // the geometry they had before the layout ran.
    Host(QWidget *v, QSize size = {1440, 900}) : view(v) {
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(v);
        window->resize(size);
        window->show();
        testsupport::processQueued();
    }
    // Changes the width alone and lets the pending layout run before returning, so the caller sees
    // the children at their new places.
    void resize(int width) {
        window->resize(width, window->height());
        QCoreApplication::processEvents();
    }
};

// Both looks are built from the same default seed and differ in brightness alone. The theme
// applies to the whole application, so a slot that turns it dark sets it back to light at its end.
void useTheme(platform::Brightness brightness) {
    platform::applyTheme(platform::ThemeTokens::fromSeed(platform::ThemeTokens::defaultSeed(), brightness));
}

}  // namespace

// The slots share one cloud, one signed-in context and two stored answers, all made in
// initTestCase. Pages are built straight from those answers, so most slots need no further
// request; vacationPageStates is the one that seeds more data and loads it through a store.
class TestReportViews : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestCloud> m_cloud;
    // Built over *m_cloud, so it has to go first. Declared after the cloud, it is also destroyed
    // before it when members are torn down in reverse order.
    std::unique_ptr<testsupport::TestContext> m_ctx;
    // The whole answer, keyed by section, for the nine sections of March. m_months below holds
    // just the inside of the "months" section, since the months page is given that map and not the
    // answer around it.
    ReportsResponse m_month;
    QVariantMap m_months;

    // Valid between initTestCase and cleanupTestCase, while m_ctx exists.
    core::AppContext &ctx() { return m_ctx->context(); }

    // Every view of the busy month's answer, by picture name.
    QList<QPair<QString, QWidget *>> allViews() {
        // Each call makes ten new widgets without a parent, and the caller must put each one in a
        // Host to have it deleted. The overview and reservations models are dereferenced directly,
        // so m_month must already hold those two sections when this is called.
        return {{"report-overview",
                 new OverviewReportView(ctx(), *OverviewModel::fromAny(m_month.value("overview").toMap()))},
                {"report-reservations",
                 new ReservationsReportView(ctx(), *ReservationsModel::fromAny(m_month.value("reservations").toMap()))},
                {"report-reservation-details",
                 new ReservationDetailsReportView(
                     ctx(), ReservationDetailsReport::fromAny(m_month.value("reservationDetails")))},
                {"report-cancellations", new ReportsCancellationsPage(ctx(), m_month)},
                {"report-finance", new ReportsFinancePage(ctx(), m_month)},
                {"report-employees", new ReportsEmployeesPage(ctx(), m_month)},
                {"report-payroll", new ReportsPayrollPage(ctx(), m_month)},
                {"report-services", new ReportsServicesPage(ctx(), m_month)},
                {"report-clients", new ReportsClientsPage(ctx(), m_month)},
                {"report-months", new ReportsMonthsPage(ctx(), m_months)}};
    }

private slots:
    // The order matters: the cloud is seeded and the owner added before the context is made over
    // it, and the sign-in comes before the first function call. If a check here fails, Qt Test
    // runs none of the slots, so they can count on both answers being there.
    void initTestCase() {
        m_cloud = std::make_unique<testsupport::TestCloud>();
        // Starts on 1 March 2025, the first day of the period asked for below. The small week goes
        // into the same salon on top of it.
        m_cloud->seedAll(ReportSeed::busy(kBusy, QDate(2025, 3, 1), 31, 3400, 8, 25));
        m_cloud->seedAll(ReportSeed::smallWeek(kBusy));
        testsupport::addOwner(*m_cloud, testsupport::kOwner,
                              {testsupport::accessEntry(kBusy, "owner"), testsupport::accessEntry(kVacation, "owner")});
        m_ctx = std::make_unique<testsupport::TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(testsupport::kOwner));
        // Section names in the request and keys in the answer are not all spelled alike:
        // "reservation_details" is asked for here, but its part is read as "reservationDetails" in
        // the slots. A section left out of this list would be missing from every page built on
        // m_month.
        const QVariantMap args{
            {"cityCollection", "business_sarajevo"},
            {"businessId", "salon_busy"},
            {"startDate", "2025-03-01"},
            {"endDate", "2025-03-31"},
            {"tz", "Europe/Sarajevo"},
            {"sections", QStringList{"overview", "reservations", "reservation_details", "cancellations", "finance",
                                     "employees", "payroll", "services", "clients"}},
            {"moneyFilter", QVariantMap{{"version", 1}, {"done", true}, {"noShow", true}}}};
        m_month = testsupport::await(core::CallableFallback::call(QStringLiteral("reportsSlotsMegaCached"), args));
        // A copy of the first request with its sections replaced by "months" alone. The two months
        // are listed explicitly, and the money filter is taken out again; the dates, salon and
        // time zone stay as they were.
        QVariantMap months = args;
        months.insert("sections", QStringList{"months"});
        months.insert("months", QStringList{"2025-02", "2025-03"});
        months.remove("moneyFilter");
        m_months = testsupport::await(core::CallableFallback::call(QStringLiteral("reportsSlotsMegaCached"), months))
                       .value("months")
                       .toMap();
        // Stops the run here, with one clear failure, if the answer came back without its
        // sections, before the slots build pages from it.
        QVERIFY(m_month.contains("payroll"));
    }
    void cleanupTestCase() {
        useTheme(platform::Brightness::Light);
        // Context before cloud, because the context was built on a reference to the cloud.
        m_ctx.reset();
        m_cloud.reset();
    }

    // Every report of the busy month, at 1440 x 900, light and dark.
    void picturesOfEveryReport() {
        // The theme is set before any view of that look is made, so constructors that read the
        // theme colours already get the right ones.
        for (const auto brightness : {platform::Brightness::Light, platform::Brightness::Dark}) {
            useTheme(brightness);
            const QString look = brightness == platform::Brightness::Dark ? "-dark" : "-light";
            // allViews() is called anew for each look and its list lives for the whole loop. Each
            // view is moved into its own Host, which deletes it at the end of the pass.
            for (const auto &[name, view] : allViews()) {
                QElapsedTimer shown;
                shown.start();
                Host host(view);
                QVERIFY2(!testsupport::savePicture(view, name + look).isEmpty(), qPrintable(name));
            }
            // 960 is under the 980 limit of the two-column grid, so these two pictures show
            // finance and employees in a single column; the pictures at 1440 show them two by two.
            Host finance(new ReportsFinancePage(ctx(), m_month), {960, 900});
            QVERIFY(!testsupport::savePicture(finance.view, "report-finance-960" + look).isEmpty());
            Host employees(new ReportsEmployeesPage(ctx(), m_month), {960, 900});
            QVERIFY(!testsupport::savePicture(employees.view, "report-employees-960" + look).isEmpty());
            // In a window 700 wide the employee cards stay under the 760 they need for a table, so
            // this picture shows the tiles.
            Host tiles(new ReservationDetailsReportView(
                           ctx(), ReservationDetailsReport::fromAny(m_month.value("reservationDetails"))),
                       {700, 900});
            QVERIFY(!testsupport::savePicture(tiles.view, "report-reservation-details-tiles" + look).isEmpty());
        }
        useTheme(platform::Brightness::Light);
    }

    // Finance and employees stand two by two from exactly 980; below, one column.
    void twoByTwoFrom980_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The two rows stand on either side of the limit, so moving it by a single pixel in either
        // direction fails one of them.
        QTest::newRow("980") << 980 << 2;
        QTest::newRow("979") << 979 << 1;
    }
    void twoByTwoFrom980() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Both pages are made before the loop starts; each pass then hands one of them to its
        // Host.
        for (QWidget *page :
             QList<QWidget *>{new ReportsFinancePage(ctx(), m_month), new ReportsEmployeesPage(ctx(), m_month)}) {
            Host host(page, {1400, 800});
            auto *grid = page->findChild<detail::ReportColumnsGrid *>();
            QVERIFY(grid);
            // The grid is resized directly, not through the window, so that 980 and 979 are its
            // own widths and not what the page's margins leave over. The minimum width of the
            // parent is lifted first. Nothing returns to the event loop between the resize and the
            // comparison, so the layout cannot put another width back.
            grid->parentWidget()->setMinimumWidth(0);
            grid->resize(width, grid->height());
            QCOMPARE(grid->columns(), columns);
        }
    }

    // Three employees at 1440: the third card alone on the left half of its row.
    void oddEmployeeCountLeavesTheRightHalfEmpty() {
        // Hand-made answer with names and no figures: the page has to make a card for an employee
        // whose other fields are all absent.
        ReportsResponse response{
            {"employees", QVariantMap{{"employees", QVariantList{QVariantMap{{"employeeName", "A"}},
                                                                 QVariantMap{{"employeeName", "B"}},
                                                                 QVariantMap{{"employeeName", "C"}}}}}}};
        Host host(new ReportsEmployeesPage(ctx(), response));
        const auto cards = host.view->findChildren<detail::ReportCard *>(QStringLiteral("employeeReportCard"));
        QCOMPARE(cards.size(), 3);
        // Cards fill the grid row by row: A and B share the first row and C starts the second. C
        // therefore has the x of A and a larger y.
        QCOMPARE(cards[2]->x(), cards[0]->x());
        QVERIFY(cards[2]->y() > cards[0]->y());
        // Half of the view is 720 at a width of 1440. A third card stretched across the whole row
        // would pass the position checks above and fail here.
        QVERIFY(cards[2]->width() < host.view->width() / 2);
    }

    // The card stands alone without a Host, so the width set is the card's own. Its width is read
    // back before each check, because a minimum size could have refused the resize and the test
    // would then judge some other width. At 760 it shows the table, at 759 the tiles.
    void detailsTableFrom760() {
        // Declared before the card, so the report outlives a card made from one of its employees.
        const ReservationDetailsReport report = ReservationDetailsReport::fromAny(m_month.value("reservationDetails"));
        QVERIFY(!report.employees.isEmpty());
        detail::EmployeeReservationsCard card(report.employees.first());
        card.show();
        card.resize(760, 600);
        QCoreApplication::processEvents();
        QCOMPARE(card.width(), 760);
        QVERIFY(card.showsTable());
        card.resize(759, 600);
        QCoreApplication::processEvents();
        QCOMPARE(card.width(), 759);
        QVERIFY(!card.showsTable());
        QVERIFY(card.tiles()->isVisible());
    }

    // Names, services and reasons from the answer are shown as typed.
    void textsShownAsTyped() {
        // Three kinds of text with tags in them: the employee's name goes to a label, the client's
        // name and the reason to cells of the painted table. The reservation is cancelled so that
        // the status cell carries its reason.
        const QVariantMap section{
            {"employees",
             QVariantList{QVariantMap{{"employeeName", "<b>x</b>"},
                                      {"reservations", QVariantList{QVariantMap{{"clientName", "<i>y</i>"},
                                                                                {"status", "cancelled"},
                                                                                {"cancelReason", "<u>z</u>"}}}}}}}};
        Host host(new ReservationDetailsReportView(ctx(), ReservationDetailsReport::fromAny(section)));
        auto *name = host.view->findChild<QLabel *>(QStringLiteral("employeeReservationsName"));
        QCOMPARE(name->text(), QStringLiteral("<b>x</b>"));
        // text() gives back the raw string whatever the format, so the comparison above proves
        // little by itself. A QLabel left on its automatic format would take <b>x</b> for rich
        // text and draw a bold x.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        auto *table = host.view->findChild<detail::ReportTableCanvas *>(QStringLiteral("reservationDetailsTable"));
        QCOMPARE(table->cellText(0, 2), QStringLiteral("<i>y</i>"));
        // Column 5 joins the translated status and the reason with a bullet; the tags in the
        // reason must survive the joining.
        QCOMPARE(table->cellText(0, 5), QString::fromUtf8("Otkazana • <u>z</u>"));
    }

    // Open lines are inserted right under their parent, so the row numbers shift with each tap.
    // Row 0 is the first employee; once open, row 1 is its first category, and once that is open,
    // row 2 is a reason.
    void cancellationsTreeOpensAndCloses() {
        Host host(new ReportsCancellationsPage(ctx(), m_month));
        auto *tree = host.view->findChild<detail::EmployeeCategoryTable *>();
        QVERIFY(tree);
        const int closed = tree->canvas()->rowCount();
        QVERIFY(closed >= 2);  // employees and the total
        tree->tapRow(0);
        const int open = tree->canvas()->rowCount();
        QVERIFY(open > closed);
        QCOMPARE(tree->expandedEmployees().size(), 1);
        tree->tapRow(1);  // the employee's first category
        QVERIFY(tree->canvas()->rowCount() > open);
        QCOMPARE(tree->expandedCategories().size(), 1);
        tree->tapRow(2);  // a reason line: nothing
        QCOMPARE(tree->expandedCategories().size(), 1);
        // Closing the employee hides its categories and their reasons in one go, although the
        // category was not closed first. The row count therefore returns exactly to the starting
        // value, and the total is again at closed - 1.
        tree->tapRow(0);
        QCOMPARE(tree->canvas()->rowCount(), closed);
        QCOMPARE(tree->canvas()->cellText(closed - 1, 0), QStringLiteral("TOTAL USLUGE"));

        // An empty answer still gives one row, which carries the message. Tapping it must neither
        // open anything nor change the count.
        Host empty(new ReportsCancellationsPage(ctx(), {}));
        auto *none = empty.view->findChild<detail::EmployeeCategoryTable *>();
        QCOMPARE(none->canvas()->cellText(0, 0), QStringLiteral("Nema podataka u izabranom periodu"));
        none->tapRow(0);
        QCOMPARE(none->canvas()->rowCount(), 1);
    }

    // The employee column stays while the figures scroll sideways; rows line up in both parts.
    void payrollColumnPinned() {
        // 900 is narrow enough for the figures to overflow sideways. The check on the scroll bar's
        // maximum makes sure of that; with nothing to scroll, the pinned column would stay in
        // place for no reason and the test would prove nothing.
        Host host(new ReportsPayrollPage(ctx(), m_month), {900, 600});
        auto *table = host.view->findChild<detail::PayrollTable *>();
        QVERIFY(table);
        QScrollBar *sideways = table->horizontalArea()->horizontalScrollBar();
        QVERIFY(sideways->maximum() > 0);
        // Both positions are taken in window coordinates, since a widget inside a scrolled area
        // can keep its position relative to its parent while it moves on the screen.
        const QPoint pinnedAt = table->pinned()->mapTo(host.window.get(), QPoint(0, 0));
        const QPoint figuresAt = table->figures()->mapTo(host.window.get(), QPoint(0, 0));
        sideways->setValue(sideways->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(table->pinned()->mapTo(host.window.get(), QPoint(0, 0)), pinnedAt);
        QVERIFY(table->figures()->mapTo(host.window.get(), QPoint(0, 0)).x() < figuresAt.x());
        // The two parts are separate canvases, so each computes its own row rectangles. Equal tops
        // row by row show that both use the same heights, and the count below that neither has a
        // row the other lacks.
        for (int r = 0; r < table->pinned()->rowCount(); ++r)
            QCOMPARE(table->pinned()->rowRect(r).top(), table->figures()->rowRect(r).top());
        QCOMPARE(table->pinned()->rowCount(), table->figures()->rowCount());
        QCOMPARE(table->verticalArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    // Busiest band green, half of it yellow, an empty one the neutral tint; hours 0-5 nowhere.
    void heatMapPixels() {
        // Each cell is day, hour, total and successful. Bands are three hours long and start at
        // 06, so hour 9 falls in band 1 (09-12) and hour 12 in band 2. Day 2 is row 0 and day 3 is
        // row 1, whose sole cell lies at 03:00 and is left out.
        const ReportHeatGrid grid = ReportHeatGrid::bin({{2, 9, 10, 4}, {2, 12, 5, 1}, {3, 3, 99, 0}});
        detail::ReportHeatCanvas canvas(grid, HeatGridConfig::reservations(), 2);
        canvas.resize(400, canvas.sizeHint().height());
        const QImage image = canvas.grab().toImage();
        const auto hueAt = [&](int row, int band) {
            return image.pixelColor(canvas.squareRect(row, band).center() + QPoint(0, 12)).hsvHue();
        };
        // The hue follows the share of the busiest band: 10 of 10 gives 120, green, and 5 of 10
        // gives 60, yellow. The tolerance of 2 allows for rounding to whole colour channels.
        QVERIFY(qAbs(hueAt(0, 1) - 120) <= 2);
        QVERIFY(qAbs(hueAt(0, 2) - 60) <= 2);
        // Compared as the fill colour and not as a pixel: at an alpha of 0.35 the grabbed pixel
        // would already be mixed with what lies behind it.
        QCOMPARE(canvas.fillOf(1, 0),
                 platform::ThemeTokens::withAlpha(platform::ThemeTokens::current().surfaceContainerHighest, 0.35));
        QCOMPARE(grid.scaleMax(), 10.0);  // the 03:00 cell counts nowhere
        QCOMPARE(canvas.tooltipAt(canvas.squareRect(0, 1).center()),
                 QString::fromUtf8("bin=09-12 Ukupno=10 Uspješne=4"));
        // A point near the corner, outside the squares, gives an empty string and so no tooltip.
        QCOMPARE(canvas.tooltipAt(QPoint(2, 2)), QString());
    }

    void servicesDayTablesOpenOnDemand() {
        // Declared before the hosts, since both pages keep working with this map through a pointer
        // and it must outlive them.
        QHash<QString, bool> expansion;
        Host host(new ReportsServicesPage(ctx(), m_month, &expansion));
        auto *section = host.view->findChild<detail::CollapsibleSection *>();
        // The content does not exist while the section is closed; it is made by the first toggle.
        // Code that reaches into a section has to open it first or expect null.
        QVERIFY(section && !section->isOpen() && !section->content());
        section->toggle();
        QVERIFY(section->content() && section->content()->isVisible());
        QCOMPARE(expansion.size(), 1);
        QVERIFY(expansion.cbegin().key().startsWith(QStringLiteral("svc_days_")));
        // A page made again over the same map keeps the section open.
        Host again(new ReportsServicesPage(ctx(), m_month, &expansion));
        // The second page got no toggle of its own, so its open state can come from nowhere but
        // the shared map, under the svc_days_ key the first page wrote.
        QVERIFY(again.view->findChild<detail::CollapsibleSection *>()->isOpen());
    }

    // Client cards are made as the list is scrolled, not all at once.
    void clientCardsMadeLazily() {
        Host host(new ReportsClientsPage(ctx(), m_month));
        auto *list = host.view->findChild<detail::LazyCardList *>();
        QVERIFY(list);
        // With more than a hundred clients the list cannot fit in one window. A short list could
        // be made whole at once, and the checks on madeCount() would then mean nothing.
        QVERIFY(list->count() > 100);
        const int first = list->madeCount();
        QVERIFY(first < list->count());
        QScrollBar *bar = list->scrollArea()->verticalScrollBar();
        // Jumping to the end and running the events gives the list the chance to make more cards;
        // the number made has to grow after the first view.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QVERIFY(list->madeCount() > first);
    }

    // The vacation report over the employees cache: its rows and grid once the cache is filled.
    void vacationPageStates() {
        // The ranges are counted from the start of the period that holds today, not written as
        // fixed dates, so the test gives the same rows in whatever year it runs.
        const VacationReportPeriod period = activeVacationReportPeriod(platform::Clock::now().date());
        const auto range = [&](int from, int to) {
            return QVariantMap{{"startDate", period.start.addDays(from).toString(Qt::ISODate)},
                               {"endDate", period.start.addDays(to).toString(Qt::ISODate)}};
        };
        // The rows follow sortOrder and then the name without regard to case: Cana (0), alfa and
        // Beta (both 1), Dora (2). The lower-case "alfa" is there on purpose: compared by raw
        // character codes, "Beta" would come first and row 1 would be wrong.
        m_cloud->seed(kVacation + "/employees/list",
                      {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Beta"},
                                                               {"sortOrder", 1},
                                                               {"vacationRanges", QVariantList{range(10, 14)}}}},
                                            {"e2", QVariantMap{{"displayName", "alfa"}, {"sortOrder", 1}}},
                                            {"e3", QVariantMap{{"displayName", "Cana"},
                                                               {"sortOrder", 0},
                                                               {"vacationRanges", QVariantList{range(30, 31)}}}},
                                            {"e4", QVariantMap{{"displayName", "Dora"}, {"sortOrder", 2}}}}}});
        auto &store = ctx().get<calendar::EmployeesStore>();
        store.setFollowSelected(false);
        Host host(new VacationReportPage(ctx(), base::BusinessPath::parse(kVacation)), {1100, 800});
        auto *page = static_cast<VacationReportPage *>(host.view);
        // The load starts after the page exists, so the page has to pick up the filled cache by
        // itself. The task is held in a local variable and awaited at the end of the slot, while
        // the wait below runs the event loop.
        auto loading = store.ensureLoaded(base::BusinessPath::parse(kVacation));
        QTRY_COMPARE_WITH_TIMEOUT(int(page->state()), int(VacationReportPage::State::content), 20000);
        QCOMPARE(page->rows().size(), 4);
        QCOMPARE(page->rows()[1].employee.displayName, QStringLiteral("alfa"));
        QVERIFY(page->grid());
        // The grid changes at 1000 and at 650, and each limit itself belongs to the wider layout.
        // columnsFor() is asked directly, so the window need not be resized.
        QCOMPARE(page->grid()->columnsFor(1000), 3);
        QCOMPARE(page->grid()->columnsFor(999), 2);
        QCOMPARE(page->grid()->columnsFor(650), 2);
        QCOMPARE(page->grid()->columnsFor(649), 1);
        // Just the part after " / " is compared: the four seeded employees.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("vacationOnLeave"))->text().section(" / ", 1),
                 QStringLiteral("4"));
        // The cache is already filled, so these new pages need no further load call. Each is made
        // after its theme is set.
        for (const auto brightness : {platform::Brightness::Light, platform::Brightness::Dark}) {
            useTheme(brightness);
            Host shown(new VacationReportPage(ctx(), base::BusinessPath::parse(kVacation)));
            QVERIFY(!testsupport::savePicture(shown.view, brightness == platform::Brightness::Dark
                                                              ? "report-vacation-dark"
                                                              : "report-vacation-light")
                         .isEmpty());
        }
        useTheme(platform::Brightness::Light);

        testsupport::await(std::move(loading));
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output is included under this line;
// without it the meta-object code of the class would not be compiled in.
ZD_REGISTER_TEST(TestReportViews)
#include "tst_report_views.moc"
