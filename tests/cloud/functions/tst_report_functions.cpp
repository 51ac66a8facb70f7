// "reportsSlotsMegaCached" on the real backend: each section's answer as canonical JSON bytes,
// who may ask for what, the arguments it refuses, local days across midnight and the clock
// change, and what the money filter changes.

#include "cloud/functions/function_test_kit.h"

#include "core/firebase/callable_fallback.h"
#include "support/report_seed.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

namespace {

using testsupport::ReportSeed;

// Serves both ways of calling: answer() puts it at the end of the URL, and the other tests hand it
// to CallableFallback.
const QString kFunction = QStringLiteral("reportsSlotsMegaCached");
// Kept as a business of its own so that its bookings around the clock change do not enter the
// totals of the small week.
const QString kClockBusiness = QStringLiteral("business_sarajevo/salon_dst");
// Gets the same small week as ReportSeed::kBusiness plus a switch on the business document, so a
// difference between the two answers comes from the switch.
const QString kOthersBusiness = QStringLiteral("business_sarajevo/salon_io");

// Splits the business path at its first slash: "business_sarajevo/salon_dst" becomes the city
// "business_sarajevo" and the id "salon_dst". Both dates are part of the span, so the same date
// twice asks for one day.
QVariantMap request(const QString &start, const QString &end, const QStringList &sections,
                    const QString &business = ReportSeed::kBusiness) {
    return {{"cityCollection", business.section('/', 0, 0)},
            {"businessId", business.section('/', 1)},
            {"startDate", start},
            {"endDate", end},
            {"tz", "Europe/Sarajevo"},
            {"sections", sections}};
}

// Sunday to Saturday, seven days. The golden answers count weekdays from Sunday as 1, so 2 March
// shows as dow 1 and 8 March as dow 7.
QVariantMap week(const QStringList &sections) { return request("2025-03-02", "2025-03-08", sections); }

}  // namespace

// The backend is seeded once and then shared, with no init() between rows, because the tests only
// ask for reports. The golden rows go through answer(), which sends raw HTTP with a token; the
// others sign in and use CallableFallback. Many expected numbers are sums over the same small
// week, so a change to that seed shifts several tests at once.
class TestReportFunctions : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::Backend> m_backend;

    // Writes the account and its "owners" document by hand, because these tests need an inactive
    // user and a link to an employee. The document's path is built from the same email as the
    // account, which is what ties the two together.
    void addUser(const QString &name, const QVariantMap &entry, bool active = true) {
        m_backend->addAccount(name);
        m_backend->cloud().seed(
            "owners/" + testkit::Backend::emailOf(name),
            {{"active", active}, {"email", testkit::Backend::emailOf(name)}, {"accessLevels", QVariantList{entry}}});
    }
    // Leaves "employeeId" out when none is given, so such an entry is not linked to any employee,
    // unlike one that carries an empty id.
    static QVariantMap entry(const QString &role, const QString &employeeId = {},
                             const QString &business = ReportSeed::kBusiness) {
        QVariantMap e{{"businessPath", business}, {"role", role}};
        if (!employeeId.isEmpty()) e.insert("employeeId", employeeId);
        return e;
    }

    // The function's result as it crossed the wire, keys sorted, numbers as the server wrote them.
    QByteArray answer(const QString &who, const QVariantMap &args, const QString &key) {
        // The callable protocol wraps the arguments in "data" and the answer in "result", which is
        // unwrapped again below.
        const QByteArray body = QJsonDocument(QJsonObject{{"data", QJsonObject::fromVariantMap(args)}}).toJson();
        // The user's token goes with the request itself, so a golden row needs no signIn() and
        // does not depend on who signed in before it.
        const auto response = m_backend->send(
            "POST", "/" + m_backend->cloud().projectId() + "/europe-west3/" + kFunction, body, m_backend->tokenOf(who));
        const QJsonObject result = QJsonDocument::fromJson(response.body).object().value("result").toObject();
        // A refusal or a missing section returns the whole body, so the failed comparison shows
        // what the server said instead of an empty object.
        if (!result.contains(key)) return "missing: " + response.body;
        // QJsonObject keeps its keys sorted, so the golden texts must list keys alphabetically.
        // Arrays keep the server's order, which is therefore part of what is checked. The section
        // itself has to be an object, since toObject() turns anything else into {}.
        return QJsonDocument(result.value(key).toObject()).toJson(QJsonDocument::Compact);
    }

private slots:
    void initTestCase() {
        m_backend = std::make_unique<testkit::Backend>();
        m_backend->cloud().seedAll(ReportSeed::smallWeek());
        m_backend->cloud().seedAll(ReportSeed::clockChange(kClockBusiness));
        m_backend->cloud().seedAll(ReportSeed::smallWeek(kOthersBusiness));
        // Turns on the switch that payrollDefaultFollowsTheBusinessSwitch() relies on; the two
        // other businesses are not given it here.
        m_backend->cloud().seed(kOthersBusiness, {{"ft", QVariantMap{{"io", true}}}});
        // Has access to all three businesses but gets no employee link here, which is why
        // accessByRole() expects the worker overview to be refused for this user.
        m_backend->addUser("vlasnik", {ReportSeed::kBusiness, kClockBusiness, kOthersBusiness});
        // The link to e2 lets a manager ask for the worker overview as well as the reports.
        addUser("menadzer", entry("manager", "e2"));
        // Linked to e1, whose employee name in the golden answers is Amra; the worker overview
        // rows below are her figures.
        addUser("plus", entry("employee_plus", "e1"));
        addUser("radnik", entry("employee", "e1"));
        // An owner's entry for the right business, switched off by "active" alone, so a refusal
        // can only be due to that flag.
        addUser("neaktivan", entry("owner"), false);
        addUser("stranac", entry("owner", {}, "business_sarajevo/other"));
        // An account without an "owners" document: signing in works, yet there is no entry to
        // grant access.
        m_backend->addAccount("bezzapisa");
    }
    void cleanupTestCase() { m_backend.reset(); }

    // Each row names the user, the arguments, the key of the section in the result and its exact
    // JSON. Section names use underscores while result keys are in camel case, for example
    // "worker_overview" and "workerOverview", so both are given.
    void goldenSections_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("golden");
        // The money adds up as 30.3 + 25.6 = 55.9 for reservations and 14.7 + 4.2 = 18.9 for the
        // warehouse, 74.8 together. The four statuses make 7 while totalReservations is 8: one
        // booking on 8 March has none of them and still counts. Employees are ranked by money, not
        // by number, so Amra with one reservation stands before Belma with two.
        QTest::newRow("overview, done only without a filter")
            << "vlasnik" << week({"overview"}) << "overview"

            << QByteArray(
                   R"({"status":{"cancelled":2,"denied":1,"done":3,"no_show":1},)"
                   R"("topEmployees":[{"employeeName":"Amra","reservationsDone":1,"revenueDone":30.3},)"
                   R"({"employeeName":"Belma","reservationsDone":2,"revenueDone":25.6}],)"
                   R"("topServices":[{"qty":2,"revenue":20.2,"serviceName":"Šišanje"},)"
                   R"({"qty":1,"revenue":20.2,"serviceName":"Farbanje"},{"qty":1,"revenue":15.5,"serviceName":"Manikir"}],)"
                   R"("totals":{"revenueDone":74.8,"revenueDoneReservations":55.9,"revenueDoneWarehouse":18.9,)"
                   R"("soldItemsQuantity":3,"totalReservations":8},)"
                   R"("warehouseSales":{"topItems":[{"itemName":"Šampon","qty":2,"revenue":14.7},)"
                   R"({"itemName":"Gel","qty":1,"revenue":4.2}]}})");
        // The heatmap lists only hours that have bookings, but trendByDay has a line for each of
        // the seven days, zeros included. A problem day counts denied bookings too: 5 March has
        // one cancelled and one denied, which makes 2. The average duration is rounded to two
        // decimals.
        QTest::newRow("reservations")
            << "vlasnik" << week({"reservations"}) << "reservations"

            << QByteArray(
                   R"({"duration":{"avgMin":43.13,"medianMin":30},)"
                   R"("heatmap":[{"done":1,"dow":1,"hour":9,"total":1},{"done":1,"dow":1,"hour":10,"total":1},)"
                   R"({"done":0,"dow":2,"hour":9,"total":1},{"done":0,"dow":2,"hour":11,"total":1},)"
                   R"({"done":0,"dow":4,"hour":14,"total":1},{"done":0,"dow":4,"hour":15,"total":1},)"
                   R"({"done":0,"dow":7,"hour":12,"total":1},{"done":1,"dow":7,"hour":13,"total":1}],)"
                   R"("problemDays":[{"day":"2025-03-03","problems":2,"total":2},{"day":"2025-03-05","problems":2,"total":2}],)"
                   R"("trendByDay":[{"cancelled":0,"day":"2025-03-02","denied":0,"done":2,"no_show":0,"total":2},)"
                   R"({"cancelled":1,"day":"2025-03-03","denied":0,"done":0,"no_show":1,"total":2},)"
                   R"({"cancelled":0,"day":"2025-03-04","denied":0,"done":0,"no_show":0,"total":0},)"
                   R"({"cancelled":1,"day":"2025-03-05","denied":1,"done":0,"no_show":0,"total":2},)"
                   R"({"cancelled":0,"day":"2025-03-06","denied":0,"done":0,"no_show":0,"total":0},)"
                   R"({"cancelled":0,"day":"2025-03-07","denied":0,"done":0,"no_show":0,"total":0},)"
                   R"({"cancelled":0,"day":"2025-03-08","denied":0,"done":1,"no_show":0,"total":2}]})");
        // 00:30 on 9 March (23:30 UTC on the 8th) belongs to the 9th: it is the whole next day.
        QTest::newRow("worker overview, the next local day")
            << "plus" << request("2025-03-09", "2025-03-09", {"worker_overview"}) << "workerOverview"

            << QByteArray(
                   R"({"days":[{"day":"2025-03-09","reservationRevenue":10.1,"reservations":1,"salesRevenue":0,"totalRevenue":10.1}],)"
                   R"("totals":{"reservationRevenue":10.1,"reservations":1,"salesRevenue":0,"totalRevenue":10.1}})");
        // The warehouse sold 18.9 on this day, but just 4.2 of it belongs to this employee's
        // reservations; the 14.7 for "Šampon" is left out. The total is 30.3 + 4.2 = 34.5.
        QTest::newRow("worker overview, sales on own reservations only")
            << "plus" << request("2025-03-02", "2025-03-02", {"worker_overview"}) << "workerOverview"

            << QByteArray(
                   R"({"days":[{"day":"2025-03-02","reservationRevenue":30.3,"reservations":1,"salesRevenue":4.2,"totalRevenue":34.5}],)"
                   R"("totals":{"reservationRevenue":30.3,"reservations":1,"salesRevenue":4.2,"totalRevenue":34.5}})");
        // 01:30 is still winter time, 03:30 summer time; 23:30 on the 31st stays on the 31st.
        QTest::newRow("clock change")
            << "vlasnik" << request("2025-03-30", "2025-03-31", {"reservations"}, kClockBusiness) << "reservations"

            << QByteArray(
                   R"({"duration":{"avgMin":30,"medianMin":30},)"
                   R"("heatmap":[{"done":1,"dow":1,"hour":1,"total":1},{"done":1,"dow":1,"hour":3,"total":1},)"
                   R"({"done":1,"dow":2,"hour":23,"total":1}],"problemDays":[],)"
                   R"("trendByDay":[{"cancelled":0,"day":"2025-03-30","denied":0,"done":2,"no_show":0,"total":2},)"
                   R"({"cancelled":0,"day":"2025-03-31","denied":0,"done":1,"no_show":0,"total":1}]})");
        // The span is 90 days, far over the length at which an "overview" request is refused in
        // refusesBadArguments_data(). It shows that the limit does not hold when only "months" is
        // asked for.
        QVariantMap months = request("2025-01-01", "2025-03-31", {"months"});
        // Asked for out of order and with a gap: the answer is sorted by month, and February is
        // absent because it was not listed, although it lies within the span.
        months.insert("months", QStringList{"2025-03", "2025-01"});
        // March has 9 bookings: the 8 of the small week and the one at 00:30 on the 9th. Its money
        // is 55.9 + 10.1 = 66, written without a decimal point. January has no bookings and is
        // still returned, with zeros.
        QTest::newRow("months, each on its own, any span")
            << "vlasnik" << months << "months"

            << QByteArray(
                   R"({"months":[{"cancelled":0,"denied":0,"done":0,"no_show":0,"revenueDone":0,"total":0,"ym":"2025-01"},)"
                   R"({"cancelled":2,"denied":1,"done":4,"no_show":1,"revenueDone":66,"total":9,"ym":"2025-03"}]})");
        QVariantMap details = week({"reservation_details"});
        // "excludedEmployeeIds" works on top of the chosen statuses: e2 is Belma, so her done
        // reservations are missing even though "done" is true.
        details.insert(
            "moneyFilter",
            QVariantMap{{"version", 1}, {"done", true}, {"noShow", true}, {"excludedEmployeeIds", QStringList{"e2"}}});
        // Amra's two lines are the done one for 30.3 and the no-show for 10.1, together 40.4. Her
        // booking of 8 March and her cancelled one match neither chosen status and are not listed.
        QTest::newRow("reservation details, the filter's statuses, an employee left out")
            << "vlasnik" << details << "reservationDetails"
            << QByteArray(
                   R"({"employees":[{"employeeName":"Amra","reservations":[{"cancelReason":"","clientName":"Amela","date":"2025-03-02",)"
                   R"("services":[{"name":"Šišanje"},{"name":"Farbanje"}],"status":"done","time":"09:00","totalPrice":30.3},)"
                   R"({"cancelReason":"","clientName":"Klijent r3","date":"2025-03-03","services":[{"name":"Šišanje"}],)"
                   R"("status":"no_show","time":"09:30","totalPrice":10.1}],"totalPrice":40.4}]})");
        // The subtotals 30.3 and 25.6 make the same 55.9 that the overview reports as reservation
        // money, so both sections must agree on what counts by default.
        QTest::newRow("reservation details without a filter: done ones")
            << "vlasnik" << week({"reservation_details"}) << "reservationDetails"
            << QByteArray(
                   R"({"employees":[{"employeeName":"Amra","reservations":[{"cancelReason":"","clientName":"Amela","date":"2025-03-02",)"
                   R"("services":[{"name":"Šišanje"},{"name":"Farbanje"}],"status":"done","time":"09:00","totalPrice":30.3}],)"
                   R"("totalPrice":30.3},{"employeeName":"Belma","reservations":[{"cancelReason":"","clientName":"Klijent r2",)"
                   R"("date":"2025-03-02","services":[{"name":"Manikir"}],"status":"done","time":"10:00","totalPrice":15.5},)"
                   R"({"cancelReason":"","clientName":"Klijent r10","date":"2025-03-08","services":[{"name":"Šišanje"}],)"
                   R"("status":"done","time":"13:00","totalPrice":10.1}],"totalPrice":25.6}]})");
        // "affected" joins cancelled and no-show: 2 + 1 = 3 bookings and 35.7 + 10.1 = 45.8 in
        // money. Denied ones stay out, so 5 March has 1 affected here but 2 problems in the
        // "reservations" section. No-shows appear as a reason in byEmployeeCategoryReason, while
        // "reasons" holds cancellations alone. Days without any of these still get a full line of
        // zeros.
        QTest::newRow("cancellations")
            << "vlasnik" << week({"cancellations"}) << "cancellations"
            << QByteArray(
                   R"({"byDay":[{"affected":0,"affectedTotalPrice":0,"cancelled":0,"cancelledByClient":0,"cancelledByClientTotalPrice":0,)"
                   R"("cancelledTotalPrice":0,"day":"2025-03-02","duplicateBooking":0,"duplicateBookingTotalPrice":0,"employeeUnavailable":0,)"
                   R"("employeeUnavailableTotalPrice":0,"noShowTotalPrice":0,"no_show":0,"otherReason":0,"otherReasonTotalPrice":0,)"
                   R"("totalReservations":2,"unexpected":0,"unexpectedTotalPrice":0,"withoutReason":0,"withoutReasonTotalPrice":0},)"
                   R"({"affected":2,"affectedTotalPrice":30.3,"cancelled":1,"cancelledByClient":0,"cancelledByClientTotalPrice":0,)"
                   R"("cancelledTotalPrice":20.2,"day":"2025-03-03","duplicateBooking":0,"duplicateBookingTotalPrice":0,)"
                   R"("employeeUnavailable":0,"employeeUnavailableTotalPrice":0,"noShowTotalPrice":10.1,"no_show":1,"otherReason":1,)"
                   R"("otherReasonTotalPrice":20.2,"totalReservations":2,"unexpected":0,"unexpectedTotalPrice":0,"withoutReason":0,)"
                   R"("withoutReasonTotalPrice":0},{"affected":0,"affectedTotalPrice":0,"cancelled":0,"cancelledByClient":0,)"
                   R"("cancelledByClientTotalPrice":0,"cancelledTotalPrice":0,"day":"2025-03-04","duplicateBooking":0,)"
                   R"("duplicateBookingTotalPrice":0,"employeeUnavailable":0,"employeeUnavailableTotalPrice":0,"noShowTotalPrice":0,)"
                   R"("no_show":0,"otherReason":0,"otherReasonTotalPrice":0,"totalReservations":0,"unexpected":0,"unexpectedTotalPrice":0,)"
                   R"("withoutReason":0,"withoutReasonTotalPrice":0},{"affected":1,"affectedTotalPrice":15.5,"cancelled":1,)"
                   R"("cancelledByClient":0,"cancelledByClientTotalPrice":0,"cancelledTotalPrice":15.5,"day":"2025-03-05",)"
                   R"("duplicateBooking":1,"duplicateBookingTotalPrice":15.5,"employeeUnavailable":0,"employeeUnavailableTotalPrice":0,)"
                   R"("noShowTotalPrice":0,"no_show":0,"otherReason":0,"otherReasonTotalPrice":0,"totalReservations":2,)"
                   R"("unexpected":0,"unexpectedTotalPrice":0,"withoutReason":0,"withoutReasonTotalPrice":0},{"affected":0,)"
                   R"("affectedTotalPrice":0,"cancelled":0,"cancelledByClient":0,"cancelledByClientTotalPrice":0,"cancelledTotalPrice":0,)"
                   R"("day":"2025-03-06","duplicateBooking":0,"duplicateBookingTotalPrice":0,"employeeUnavailable":0,"employeeUnavailableTotalPrice":0,)"
                   R"("noShowTotalPrice":0,"no_show":0,"otherReason":0,"otherReasonTotalPrice":0,"totalReservations":0,)"
                   R"("unexpected":0,"unexpectedTotalPrice":0,"withoutReason":0,"withoutReasonTotalPrice":0},{"affected":0,)"
                   R"("affectedTotalPrice":0,"cancelled":0,"cancelledByClient":0,"cancelledByClientTotalPrice":0,"cancelledTotalPrice":0,)"
                   R"("day":"2025-03-07","duplicateBooking":0,"duplicateBookingTotalPrice":0,"employeeUnavailable":0,"employeeUnavailableTotalPrice":0,)"
                   R"("noShowTotalPrice":0,"no_show":0,"otherReason":0,"otherReasonTotalPrice":0,"totalReservations":0,)"
                   R"("unexpected":0,"unexpectedTotalPrice":0,"withoutReason":0,"withoutReasonTotalPrice":0},{"affected":0,)"
                   R"("affectedTotalPrice":0,"cancelled":0,"cancelledByClient":0,"cancelledByClientTotalPrice":0,"cancelledTotalPrice":0,)"
                   R"("day":"2025-03-08","duplicateBooking":0,"duplicateBookingTotalPrice":0,"employeeUnavailable":0,"employeeUnavailableTotalPrice":0,)"
                   R"("noShowTotalPrice":0,"no_show":0,"otherReason":0,"otherReasonTotalPrice":0,"totalReservations":2,)"
                   R"("unexpected":0,"unexpectedTotalPrice":0,"withoutReason":0,"withoutReasonTotalPrice":0}],"byEmployeeCategoryReason":[{"categoryId":"hair",)"
                   R"("categoryName":"Kosa","count":1,"employeeId":"e2","employeeName":"Belma","reason":"Drugo","totalPrice":20.2},)"
                   R"({"categoryId":"nails","categoryName":"Nokti","count":1,"employeeId":"e1","employeeName":"Amra","reason":"Dupla rezervacija",)"
                   R"("totalPrice":15.5},{"categoryId":"hair","categoryName":"Kosa","count":1,"employeeId":"e1","employeeName":"Amra",)"
                   R"("reason":"No-show","totalPrice":10.1}],"reasons":[{"cancelledBy":"owner","count":1,"reason":"Dupla rezervacija",)"
                   R"("totalPrice":15.5},{"cancelledBy":"owner","count":1,"reason":"Drugo","totalPrice":20.2}],"summary":{"affected":3,)"
                   R"("affectedTotalPrice":45.8,"cancelled":2,"cancelledTotalPrice":35.7,"noShowTotalPrice":10.1,"no_show":1,)"
                   R"("totalReservations":8}})");
        // The figures are those of done reservations. In heatmap3h the bookings of 9:00 and 10:00
        // fall into the bucket "09-12" as 30.3 + 15.5 = 45.8, and 13:00 falls into "12-15". All
        // warehouse sales are on 2 March, so that day totals 45.8 + 18.9 = 64.7.
        QTest::newRow("finance")
            << "vlasnik" << week({"finance"}) << "finance"
            << QByteArray(
                   R"({"heatByHour":[{"dow":1,"hour":9,"qty":1,"revenue":30.3},{"dow":1,"hour":10,"qty":1,"revenue":15.5},)"
                   R"({"dow":7,"hour":13,"qty":1,"revenue":10.1}],"heatmap3h":[{"bucket":"09-12","day":"2025-03-02","qty":2,)"
                   R"("revenue":45.8},{"bucket":"12-15","day":"2025-03-08","qty":1,"revenue":10.1}],"revenueByDay":[{"day":"2025-03-02",)"
                   R"("doneCount":2,"servicesRevenue":45.8,"soldItemsQuantity":3,"totalRevenue":64.7,"warehouseRevenue":18.9},)"
                   R"({"day":"2025-03-03","doneCount":0,"servicesRevenue":0,"soldItemsQuantity":0,"totalRevenue":0,"warehouseRevenue":0},)"
                   R"({"day":"2025-03-04","doneCount":0,"servicesRevenue":0,"soldItemsQuantity":0,"totalRevenue":0,"warehouseRevenue":0},)"
                   R"({"day":"2025-03-05","doneCount":0,"servicesRevenue":0,"soldItemsQuantity":0,"totalRevenue":0,"warehouseRevenue":0},)"
                   R"({"day":"2025-03-06","doneCount":0,"servicesRevenue":0,"soldItemsQuantity":0,"totalRevenue":0,"warehouseRevenue":0},)"
                   R"({"day":"2025-03-07","doneCount":0,"servicesRevenue":0,"soldItemsQuantity":0,"totalRevenue":0,"warehouseRevenue":0},)"
                   R"({"day":"2025-03-08","doneCount":1,"servicesRevenue":10.1,"soldItemsQuantity":0,"totalRevenue":10.1,)"
                   R"("warehouseRevenue":0}],"revenueByEmployee":[{"doneCount":1,"employeeId":"e1","employeeName":"Amra",)"
                   R"("revenueDone":30.3},{"doneCount":2,"employeeId":"e2","employeeName":"Belma","revenueDone":25.6}],)"
                   R"("revenueByService":[{"qty":2,"revenue":20.2,"serviceId":"s_cut","serviceName":"Šišanje"},{"qty":1,)"
                   R"("revenue":20.2,"serviceId":"s_dye","serviceName":"Farbanje"},{"qty":1,"revenue":15.5,"serviceId":"s_nails",)"
                   R"("serviceName":"Manikir"}],"summary":{"doneCount":3,"hasWarehouse":true,"servicesRevenue":55.9,"soldItemsQuantity":3,)"
                   R"("totalRevenue":74.8,"warehouseRevenue":18.9},"warehouseItems":[{"itemId":"1","itemName":"Šampon",)"
                   R"("qty":2,"revenue":14.7},{"itemId":"2","itemName":"Gel","qty":1,"revenue":4.2}]})");
        // Unlike trendByDay, byDay here lists just the days on which the employee has a booking.
        // Amra's line for 8 March is all zeros because that booking has none of the four statuses;
        // it still raises her total to 4 and sets Amela's lastVisitDay, so that field does not
        // mean the last done visit. Pay is rounded to two decimals: 35 percent of 15.5 is 5.425,
        // shown as 5.43.
        QTest::newRow("employees")
            << "vlasnik" << week({"employees"}) << "employees"
            << QByteArray(
                   R"({"employees":[{"byDay":[{"cancelled":0,"day":"2025-03-02","denied":0,"done":1,"no_show":0,"payrollDone":14.14,)"
                   R"("revenueDone":30.3},{"cancelled":0,"day":"2025-03-03","denied":0,"done":0,"no_show":1,"payrollDone":0,)"
                   R"("revenueDone":0},{"cancelled":1,"day":"2025-03-05","denied":0,"done":0,"no_show":0,"payrollDone":0,)"
                   R"("revenueDone":0},{"cancelled":0,"day":"2025-03-08","denied":0,"done":0,"no_show":0,"payrollDone":0,)"
                   R"("revenueDone":0}],"clients":[{"cancelled":0,"clientEmail":"amela@example.ba","clientName":"Amela",)"
                   R"("denied":0,"done":1,"lastVisitDay":"2025-03-08","no_show":0,"payrollDone":14.14,"revenueDone":30.3,)"
                   R"("total":2},{"cancelled":0,"clientEmail":"","clientName":"Klijent r3","denied":0,"done":0,"lastVisitDay":"2025-03-03",)"
                   R"("no_show":1,"payrollDone":0,"revenueDone":0,"total":1},{"cancelled":1,"clientEmail":"","clientName":"Klijent r5",)"
                   R"("denied":0,"done":0,"lastVisitDay":"2025-03-05","no_show":0,"payrollDone":0,"revenueDone":0,"total":1}],)"
                   R"("employeeId":"e1","employeeName":"Amra","totals":{"cancelled":1,"denied":0,"done":1,"no_show":1,)"
                   R"("payrollDone":14.14,"revenueDone":30.3,"totalReservations":4}},{"byDay":[{"cancelled":0,"day":"2025-03-02",)"
                   R"("denied":0,"done":1,"no_show":0,"payrollDone":5.43,"revenueDone":15.5},{"cancelled":1,"day":"2025-03-03",)"
                   R"("denied":0,"done":0,"no_show":0,"payrollDone":0,"revenueDone":0},{"cancelled":0,"day":"2025-03-05",)"
                   R"("denied":1,"done":0,"no_show":0,"payrollDone":0,"revenueDone":0},{"cancelled":0,"day":"2025-03-08",)"
                   R"("denied":0,"done":1,"no_show":0,"payrollDone":3.03,"revenueDone":10.1}],"clients":[{"cancelled":0,)"
                   R"("clientEmail":"","clientName":"Klijent r2","denied":0,"done":1,"lastVisitDay":"2025-03-02","no_show":0,)"
                   R"("payrollDone":5.43,"revenueDone":15.5,"total":1},{"cancelled":0,"clientEmail":"","clientName":"Klijent r10",)"
                   R"("denied":0,"done":1,"lastVisitDay":"2025-03-08","no_show":0,"payrollDone":3.03,"revenueDone":10.1,)"
                   R"("total":1},{"cancelled":1,"clientEmail":"","clientName":"Klijent r4","denied":0,"done":0,"lastVisitDay":"2025-03-03",)"
                   R"("no_show":0,"payrollDone":0,"revenueDone":0,"total":1},{"cancelled":0,"clientEmail":"","clientName":"Klijent r6",)"
                   R"("denied":1,"done":0,"lastVisitDay":"2025-03-05","no_show":0,"payrollDone":0,"revenueDone":0,"total":1}],)"
                   R"("employeeId":"e2","employeeName":"Belma","totals":{"cancelled":1,"denied":1,"done":2,"no_show":0,)"
                   R"("payrollDone":8.46,"revenueDone":25.6,"totalReservations":4}}]})");
        // Amra's hair pay is 14.14 on 30.3, an effective 46.67 percent, and mixedRates marks that
        // no single rate gives it. Belma's pay is 5.43 + 3.03 = 8.46. A category earned by one
        // employee is listed for the other as well, with zeros, as "Nokti" is for Amra. workDays
        // counts the days with paid bookings, 1 and 2.
        QTest::newRow("payroll without a filter: done ones")
            << "vlasnik" << week({"payroll"}) << "payroll"
            << QByteArray(
                   R"({"categories":[{"categoryId":"hair","name":"Kosa"},{"categoryId":"nails","name":"Nokti"}],"employees":[{"categories":[{"categoryId":"hair",)"
                   R"("categoryName":"Kosa","mixedRates":true,"payrollDone":14.14,"payrollPercent":46.67,"revenueDone":30.3},)"
                   R"({"categoryId":"nails","categoryName":"Nokti","mixedRates":false,"payrollDone":0,"payrollPercent":0,)"
                   R"("revenueDone":0}],"employeeId":"e1","employeeName":"Amra","totals":{"payrollDone":14.14,"revenueDone":30.3},)"
                   R"("workDays":1},{"categories":[{"categoryId":"hair","categoryName":"Kosa","mixedRates":false,"payrollDone":3.03,)"
                   R"("payrollPercent":30,"revenueDone":10.1},{"categoryId":"nails","categoryName":"Nokti","mixedRates":false,)"
                   R"("payrollDone":5.43,"payrollPercent":35,"revenueDone":15.5}],"employeeId":"e2","employeeName":"Belma",)"
                   R"("totals":{"payrollDone":8.46,"revenueDone":25.6},"workDays":2}]})");
        QVariantMap payroll = week({"payroll"});
        // Leaves done reservations out entirely, so whatever is paid here comes from the no-show
        // and from the cancellation with reason "other".
        payroll.insert(
            "moneyFilter",
            QVariantMap{{"version", 1}, {"done", false}, {"noShow", true}, {"cancelledReasons", QStringList{"other"}}});
        // Amra gets 40 percent of the 10.1 no-show, 4.04, and Belma 30 percent of the 20.2
        // cancellation, 6.06. The cancellation for a duplicate booking is not chosen, so "Nokti"
        // drops out of the categories. revenueDone keeps its name although it now holds money of
        // bookings that were not done.
        QTest::newRow("payroll of no-shows and other cancellations")
            << "vlasnik" << payroll << "payroll"
            << QByteArray(
                   R"({"categories":[{"categoryId":"hair","name":"Kosa"}],"employees":[{"categories":[{"categoryId":"hair",)"
                   R"("categoryName":"Kosa","mixedRates":false,"payrollDone":4.04,"payrollPercent":40,"revenueDone":10.1}],)"
                   R"("employeeId":"e1","employeeName":"Amra","totals":{"payrollDone":4.04,"revenueDone":10.1},"workDays":1},)"
                   R"({"categories":[{"categoryId":"hair","categoryName":"Kosa","mixedRates":false,"payrollDone":6.06,)"
                   R"("payrollPercent":30,"revenueDone":20.2}],"employeeId":"e2","employeeName":"Belma","totals":{"payrollDone":6.06,)"
                   R"("revenueDone":20.2},"workDays":1}]})");
        // "Farbanje" and "Šišanje" tie at 20.2 and stand here in the opposite order from the
        // overview and finance sections, so the sections do not share one way of breaking ties.
        // byDay has only days with money, and the three totals again make 55.9.
        QTest::newRow("services")
            << "vlasnik" << week({"services"}) << "services"
            << QByteArray(
                   R"({"services":[{"byDay":[{"day":"2025-03-02","km":20.2}],"serviceId":"s_dye","serviceName":"Farbanje",)"
                   R"("totalKm":20.2},{"byDay":[{"day":"2025-03-02","km":10.1},{"day":"2025-03-08","km":10.1}],"serviceId":"s_cut",)"
                   R"("serviceName":"Šišanje","totalKm":20.2},{"byDay":[{"day":"2025-03-02","km":15.5}],"serviceId":"s_nails",)"
                   R"("serviceName":"Manikir","totalKm":15.5}]})");
        // Eight bookings give seven clients, because Amela's two are joined. The others have
        // neither id nor email and are still kept apart by name. Those with money come first, from
        // 30.3 down to 10.1; the rest show zero, since a cancelled, denied or missed booking adds
        // to the counts but not to revenueDone.
        QTest::newRow("clients")
            << "vlasnik" << week({"clients"}) << "clients"
            << QByteArray(
                   R"({"clients":[{"byDay":[{"cancelled":0,"day":"2025-03-02","denied":0,"done":1,"no_show":0,"revenueDone":30.3},)"
                   R"({"cancelled":0,"day":"2025-03-08","denied":0,"done":0,"no_show":0,"revenueDone":0}],"clientEmail":"amela@example.ba",)"
                   R"("clientId":"c_amela","clientName":"Amela","totals":{"cancelled":0,"denied":0,"done":1,"no_show":0,)"
                   R"("revenueDone":30.3,"totalReservations":2}},{"byDay":[{"cancelled":0,"day":"2025-03-02","denied":0,)"
                   R"("done":1,"no_show":0,"revenueDone":15.5}],"clientEmail":"","clientId":"","clientName":"Klijent r2",)"
                   R"("totals":{"cancelled":0,"denied":0,"done":1,"no_show":0,"revenueDone":15.5,"totalReservations":1}},)"
                   R"({"byDay":[{"cancelled":0,"day":"2025-03-08","denied":0,"done":1,"no_show":0,"revenueDone":10.1}],)"
                   R"("clientEmail":"","clientId":"","clientName":"Klijent r10","totals":{"cancelled":0,"denied":0,"done":1,)"
                   R"("no_show":0,"revenueDone":10.1,"totalReservations":1}},{"byDay":[{"cancelled":0,"day":"2025-03-03",)"
                   R"("denied":0,"done":0,"no_show":1,"revenueDone":0}],"clientEmail":"","clientId":"","clientName":"Klijent r3",)"
                   R"("totals":{"cancelled":0,"denied":0,"done":0,"no_show":1,"revenueDone":0,"totalReservations":1}},)"
                   R"({"byDay":[{"cancelled":1,"day":"2025-03-03","denied":0,"done":0,"no_show":0,"revenueDone":0}],"clientEmail":"",)"
                   R"("clientId":"","clientName":"Klijent r4","totals":{"cancelled":1,"denied":0,"done":0,"no_show":0,)"
                   R"("revenueDone":0,"totalReservations":1}},{"byDay":[{"cancelled":1,"day":"2025-03-05","denied":0,"done":0,)"
                   R"("no_show":0,"revenueDone":0}],"clientEmail":"","clientId":"","clientName":"Klijent r5","totals":{"cancelled":1,)"
                   R"("denied":0,"done":0,"no_show":0,"revenueDone":0,"totalReservations":1}},{"byDay":[{"cancelled":0,)"
                   R"("day":"2025-03-05","denied":1,"done":0,"no_show":0,"revenueDone":0}],"clientEmail":"","clientId":"",)"
                   R"("clientName":"Klijent r6","totals":{"cancelled":0,"denied":1,"done":0,"no_show":0,"revenueDone":0,)"
                   R"("totalReservations":1}}]})");
    }
    // Compares bytes, so a changed order in an array or another way of writing a number fails as
    // surely as a wrong sum.
    void goldenSections() {
        QFETCH(QString, who);
        QFETCH(QVariantMap, args);
        QFETCH(QString, key);
        QFETCH(QByteArray, golden);
        QCOMPARE(answer(who, args, key), golden);
    }

    // The filter moves money only: counts stay, no-shows and the chosen reasons join done.
    void moneyFilterGovernsOverviewMoney_data() {
        QTest::addColumn<QVariantMap>("filter");
        QTest::addColumn<double>("reservationMoney");
        QTest::addColumn<double>("amraMoney");
        // Sending the filter for done alone gives the same 55.9 and 30.3 as the golden overview
        // without a filter.
        QTest::newRow("done") << QVariantMap{{"version", 1}, {"done", true}, {"noShow", false}} << 55.9 << 30.3;
        // 55.9 + 10.1 for the no-show + 20.2 for the cancellation with reason "other" = 86.2. The
        // no-show is Amra's, so she has 30.3 + 10.1 = 40.4, while the cancellation is Belma's.
        QTest::newRow("no-show and other")
            << QVariantMap{{"version", 1}, {"done", true}, {"noShow", true}, {"cancelledReasons", QStringList{"other"}}}
            << 86.2 << 40.4;
        // With done switched off, what remains is the one duplicate booking for 15.5. It is
        // Amra's, so her money equals the whole.
        QTest::newRow("duplicate only") << QVariantMap{{"version", 1},
                                                       {"done", false},
                                                       {"noShow", false},
                                                       {"cancelledReasons", QStringList{"duplicate"}}}
                                        << 15.5 << 15.5;
    }
    // Looks at the money and at the number of bookings in one answer, because a filter that also
    // dropped bookings from the count could still give the right sums.
    void moneyFilterGovernsOverviewMoney() {
        QFETCH(QVariantMap, filter);
        QFETCH(double, reservationMoney);
        QFETCH(double, amraMoney);
        QVariantMap args = week({"overview"});
        args.insert("moneyFilter", filter);
        m_backend->signIn("vlasnik");
        const auto out = testkit::run(core::CallableFallback::call(kFunction, args));
        QVERIFY2(out.ok(), qPrintable(out.errorText()));
        const QVariantMap overview = out.value->value("overview").toMap();
        QCOMPARE(overview.value("totals").toMap().value("revenueDoneReservations").toDouble(), reservationMoney);
        // Stays 8 in each row, even where the filter lets through the money of a single booking.
        QCOMPARE(overview.value("totals").toMap().value("totalReservations").toInt(), 8);
        const QVariantList top = overview.value("topEmployees").toList();
        // Each row expects a sum above zero, so an answer without a line for Amra fails here
        // instead of passing unseen.
        double amra = 0;
        for (const QVariant &row : top)
            if (row.toMap().value("employeeName") == "Amra") amra = row.toMap().value("revenueDone").toDouble();
        QCOMPARE(amra, amraMoney);
    }

    void accessByRole_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("refusal");  // empty: answered
        const QString noSalon = QString::fromUtf8("Nemate pristup ovom salonu.");
        const QString noReports = QString::fromUtf8("Nemate pristup izvještajima.");
        const QString unlinked = QString::fromUtf8("Nalog nije povezan s radnikom.");
        // The columns are the user, the refusal for "overview" and the refusal for
        // "worker_overview". Having a link to an employee is not enough for the latter: radnik is
        // linked to e1 like plus, but the plain employee role is refused both. The owner has the
        // role and lacks the link, hence a message of its own.
        const QList<std::tuple<const char *, QString, QString>> table{
            {"vlasnik", "", unlinked},       {"menadzer", "", ""},
            {"plus", noReports, ""},         {"radnik", noReports, noReports},
            {"neaktivan", noSalon, noSalon}, {"stranac", noSalon, noSalon},
            {"bezzapisa", noSalon, noSalon}};
        // Turns each line into two rows, so a failure names both the user and the section.
        for (const auto &[who, overview, worker] : table) {
            QTest::addRow("%s overview", who) << who << "overview" << overview;
            QTest::addRow("%s worker_overview", who) << who << "worker_overview" << worker;
        }
    }
    void accessByRole() {
        QFETCH(QString, who);
        QFETCH(QString, section);
        QFETCH(QString, refusal);
        m_backend->signIn(who);
        const auto out = testkit::run(core::CallableFallback::call(kFunction, week({section})));
        // An accepted section is checked for success alone; its contents are the business of
        // goldenSections().
        if (refusal.isEmpty()) {
            QVERIFY2(out.ok(), qPrintable(out.errorText()));
        } else {
            QVERIFY(!out.ok());
            // Searches within the text instead of comparing all of it, so anything the client puts
            // around the server's message does not matter.
            QVERIFY2(out.errorText().contains(refusal), qPrintable(out.errorText()));
        }
    }

    void refusesBadArguments_data() {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("field");
        // Starts from a valid week and replaces or adds one argument, so the refusal can only be
        // about that one.
        const auto with = [](const QString &k, const QVariant &v) {
            QVariantMap a = week({"overview"});
            a.insert(k, v);
            return a;
        };
        QTest::newRow("city without business_") << with("cityCollection", "sarajevo") << "cityCollection";
        QTest::newRow("id climbing out") << with("businessId", "..") << "businessId";
        QTest::newRow("id with a slash") << with("businessId", "a/b") << "businessId";
        // 1 March to 1 April is 32 days with both ends counted. The fault is reported on the end
        // date, not on the start.
        QTest::newRow("32 days") << request("2025-03-01", "2025-04-01", {"overview"}) << "endDate";
        // The text has the right pattern but names no real day, so checking the pattern alone
        // would let it through.
        QTest::newRow("no such day") << with("startDate", "2025-02-30") << "startDate";
        QTest::newRow("end before start") << request("2025-03-05", "2025-03-04", {"overview"}) << "endDate";
        QTest::newRow("unknown zone") << with("tz", "Mars/Olympus") << "tz";
        // The section asked for is still "overview", so this also pins that "months" is checked
        // when no section needs it.
        QTest::newRow("month 13") << with("months", QStringList{"2025-13"}) << "months";
        QTest::newRow("month twice") << with("months", QStringList{"2025-03", "2025-03"}) << "months";
        QTest::newRow("sections not a list") << with("sections", "overview") << "sections";
        // The two flags are valid by themselves; the version alone makes the filter unacceptable,
        // so it is refused and not read as if it were version 1.
        QTest::newRow("filter of another version")
            << with("moneyFilter", QVariantMap{{"version", 2}, {"done", true}, {"noShow", false}}) << "moneyFilter";
    }
    void refusesBadArguments() {
        QFETCH(QVariantMap, args);
        QFETCH(QString, field);
        m_backend->signIn("vlasnik");
        const auto out = testkit::run(core::CallableFallback::call(kFunction, args));
        QVERIFY(!out.ok());
        // The quotes around the field name are part of the searched text, so the message has to
        // name exactly this field.
        const QString expected = QString::fromUtf8("Neispravan zahtjev: polje \"%1\" nije ispravno.").arg(field);
        QVERIFY2(out.errorText().contains(expected), qPrintable(out.errorText()));
    }

    // Without a filter the pay counts done reservations, and cancellations of reason "other" where
    // the business's switch says so; a filter that is sent governs alone.
    void payrollDefaultFollowsTheBusinessSwitch_data() {
        QTest::addColumn<QString>("business");
        QTest::addColumn<QVariantMap>("filter");
        QTest::addColumn<double>("belmaRevenue");
        // An empty map stands for "no filter sent". Belma's done reservations are 15.5 + 10.1 =
        // 25.6.
        QTest::newRow("switch off") << ReportSeed::kBusiness << QVariantMap() << 25.6;
        // Her cancellation with reason "other" joins in: 25.6 + 20.2 = 45.8. The duplicate booking
        // is Amra's and would not show in this figure.
        QTest::newRow("switch on") << kOthersBusiness << QVariantMap() << 45.8;
        // The filter names no cancellation reasons, so the sum falls back to 25.6 although the
        // switch of this business is on.
        QTest::newRow("switch on, done sent")
            << kOthersBusiness << QVariantMap{{"version", 1}, {"done", true}, {"noShow", false}} << 25.6;
    }
    void payrollDefaultFollowsTheBusinessSwitch() {
        QFETCH(QString, business);
        QFETCH(QVariantMap, filter);
        QVariantMap args = request("2025-03-02", "2025-03-08", {"payroll"}, business);
        // The key is left out altogether when the map is empty, because the default under test is
        // that of a request without the argument.
        if (!filter.isEmpty()) args.insert("moneyFilter", filter);
        m_backend->signIn("vlasnik");
        const auto out = testkit::run(core::CallableFallback::call(kFunction, args));
        QVERIFY2(out.ok(), qPrintable(out.errorText()));
        // No real sum is negative, so -1 in the failure output means that Belma has no line at
        // all, as opposed to a line with zero.
        double belma = -1;
        for (const QVariant &row : out.value->value("payroll").toMap().value("employees").toList())
            if (row.toMap().value("employeeName") == "Belma")
                belma = row.toMap().value("totals").toMap().value("revenueDone").toDouble();
        // QTEST fetches the expected value from the column of that name itself, which is why there
        // is no QFETCH for it above.
        QTEST(belma, "belmaRevenue");
    }

    // Unknown sections are passed over; a section is computed once however often it is asked.
    void unknownSectionsIgnored() {
        m_backend->signIn("vlasnik");
        // One unknown name and one repeated name go into a single request, so the call must
        // succeed in spite of both.
        const auto out =
            testkit::run(core::CallableFallback::call(kFunction, week({"nonsense", "overview", "overview"})));
        QVERIFY2(out.ok(), qPrintable(out.errorText()));
        // The answer names the sections it really computed: three were asked for and one is left.
        QCOMPARE(out.value->value("sections").toStringList(), QStringList{"overview"});
        QVERIFY(out.value->contains("overview"));
    }
};

ZD_REGISTER_TEST(TestReportFunctions)
#include "tst_report_functions.moc"
