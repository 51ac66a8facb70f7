// The report function's figures on the accountant's data set (ReportSeed::golden, 28 March to
// 1 April 2025), every section row by row and to the cent. The expected rows are worked out by
// hand from the documents, never taken from an answer: a reservation counts by its amount (the
// first positive total, else its services' prices), its services share that amount in proportion
// to their prices, a sale line's "p" is its amount, and a service without a category is paid at
// the employee's "other" percent.
//
// Shares of the reservations whose total is not their services' sum, in cents:
//   g02 total 55.00 over Šišanje 12.50 + Farbanje 40.00: 1309.52 + 4190.48 -> 1310 + 4190
//   g13 total 52.49 over Farbanje 40.00 + Maska 9.99:    4200.04 + 1048.96 -> 4200 + 1049
//   g19 total 30.00 over Šišanje 12.50 + Manikir 15.50:  1339.29 + 1660.71 -> 1339 + 1661
//   g21 total 20.00 without services: one "Bez usluge" of 20.00.
// Pay (Amra: hair 40, other 20, Farbanje 50; Belma: hair 30, nails 35; Cvijeta: Manikir 25):
//   Amra   g01 5.00, g02 5.24 + 20.95, g11 5.00, g13 21.00 + 2.10 (Maska, other), g20 20.00,
//          g21 4.00 (no service, other)                                           = 83.29
//   Belma  g03 5.43 (542.5 up), g10 0 (no "other"), g12 12.00, g19 4.02 + 5.81, g24 3.75 = 31.01
//   Cvijeta g16 3.88 (387.5 up), the rest 0                                          = 3.88

#include "cloud/functions/function_test_kit.h"

#include "cloud/functions/function_host.h"
#include "features/magacin/magacin_repository.h"
#include "platform/docs/firestore.h"
#include "support/report_seed.h"
#include "support/test_main.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSemaphore>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <atomic>

namespace {

using testsupport::ReportSeed;

// A path of collection and document id joined by "/". goldenArgs cuts it at the first slash into
// cityCollection and businessId, while the users' access entries take it whole.
const QString kGolden = ReportSeed::kGoldenBusiness;
const QString kReportFunction = QStringLiteral("reportsSlotsMegaCached");

// Builds the arguments of one report call on the golden business. The end date is part of the
// period, since rows of 1 April are expected, and tz decides which day a start falls on: 00:30 on
// 1 April in Sarajevo is still 31 March in UTC. The period also spans the change to summer time on
// 30 March, with one reservation at 01:30 and one at 03:30 local time, just an hour apart.
QVariantMap goldenArgs(const QStringList &sections, const QVariantMap &extra = {}) {
    QVariantMap args{{"cityCollection", kGolden.section('/', 0, 0)},
                     {"businessId", kGolden.section('/', 1)},
                     {"startDate", "2025-03-28"},
                     {"endDate", "2025-04-01"},
                     {"tz", "Europe/Sarajevo"},
                     {"sections", sections}};
    // Goes in last on purpose: insert replaces a key that is already there, so extra can override
    // a default as well as add an argument.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) args.insert(it.key(), it.value());
    return args;
}

// Gives a map with the one key "moneyFilter", ready to be passed as the extra of goldenArgs.
// Reasons are passed as codes such as "other", whereas the report's rows show the label, here
// "Drugo".
QVariantMap filterOf(bool done, bool noShow, const QStringList &reasons, const QStringList &excluded = {}) {
    return {{"moneyFilter", QVariantMap{{"version", 1},
                                        {"done", done},
                                        {"noShow", noShow},
                                        {"cancelledReasons", reasons},
                                        {"excludedEmployeeIds", excluded}}}};
}

// One value of a row as the table writes it: "name" a field, "a.b" a field of a nested map,
// "^name" a field of the row one list up, "name:2" money with two decimals, "name[sub]" the
// "sub" texts of a list of maps joined by ", ".
QString cellOf(const QVariantMap &row, const QVariantMap &parent, QString field) {
    // Points at one of the caller's two maps, so choosing between row and parent copies nothing.
    // The field name is taken by value because the marks are cut off it one after the other below.
    const QVariantMap *from = &row;
    if (field.startsWith('^')) {
        from = &parent;
        field.remove(0, 1);
    }
    // The money mark must go before the bracket is looked for, because the cut below takes the
    // last character to be "]".
    const bool money = field.endsWith(":2");
    if (money) field.chop(2);
    QString sub;
    // For "services[name]" the bracket is at 8 of 14 characters, so mid(9, 4) gives "name" and
    // truncate(8) leaves "services".
    if (const qsizetype open = field.indexOf('['); open > 0) {
        sub = field.mid(open + 1, field.size() - open - 2);
        field.truncate(open);
    }
    // Walks the dotted name one map at a time: "totals.done" reads "totals", then "done" within
    // it. A missing key gives an invalid value whose toMap() is empty, so the walk goes on without
    // failing and ends in an empty cell.
    QVariant v = QVariant(*from);
    for (const QString &key : field.split('.')) v = v.toMap().value(key);
    if (!sub.isEmpty()) {
        QStringList names;
        // An empty list gives an empty cell, as for g21, which has no services. A map without the
        // wanted text still adds an empty name, so the gap shows in the joined cell.
        for (const QVariant &e : v.toList()) names << e.toMap().value(sub).toString();
        return names.join(", ");
    }
    if (money) {
        const bool number =
            v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
        return number ? QString::number(v.toDouble(), 'f', 2) : QStringLiteral("(no amount: %1)").arg(v.toString());
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "true" : "false";
    // Twelve significant digits print a whole number without decimals, so a median of 30 reads
    // "30", and they drop the noise of binary fractions at the far end.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 12);
    return v.toString();
}

// The rows under `path` ("a/b": every element of list "a", then every element of its list "b"),
// each as its fields joined by "|".
void collectRows(const QVariant &node, QStringList path, const QStringList &fields, const QVariantMap &parent,
                 QStringList &out) {
    // A list takes no step of the path: its elements get the same path and the same parent. The
    // path is passed by value, so what one element consumes is still there for the next.
    if (node.typeId() == QMetaType::QVariantList) {
        for (const QVariant &e : node.toList()) collectRows(e, path, fields, parent, out);
        return;
    }
    const QVariantMap map = node.toMap();
    // The path is used up, so this node is one row, whether it came from a list or is a single map
    // such as "overview/totals". A key missing on the way also ends here, as one row of blank
    // cells, while an empty list adds no row.
    if (path.isEmpty()) {
        QStringList cells;
        for (const QString &f : fields) cells << cellOf(map, parent, f);
        out << cells.join('|');
        return;
    }
    const QString key = path.takeFirst();
    const QVariant next = map.value(key);
    // The parent changes only on stepping into a list, and becomes the map that holds that list.
    // On "reservationDetails/employees/reservations" the rows are reservations and the parent is
    // their employee, which is how "^employeeName" finds its value.
    collectRows(next, path, fields, next.typeId() == QMetaType::QVariantList ? map : parent, out);
}

// Wraps a ready token in the task that the client's token provider has to return. The parameter is
// taken by value so that the coroutine keeps its own copy in its frame and does not depend on the
// caller's string.
QCoro::Task<QString> fixedToken(QString token) { co_return token; }

}  // namespace

// Asks the report function over HTTP and compares its answers, flattened to text rows by
// collectRows, with tables written out here. The golden business is seeded once, before the tests,
// and has to stay unchanged after that: resultOf keeps the answers, so a later change would not
// show. The warehouse test therefore writes to a business of its own, and the test that holds a
// report back starts a backend of its own.
class TestReportGolden : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::Backend> m_backend;
    QMap<QByteArray, QVariantMap> m_answers;  // by request, so that each is asked once

    // Sends the arguments under "data", as a callable function expects them, and returns the whole
    // answer, with either "result" or "error" in it. The HTTP status is not passed on, so callers
    // have to look for the key they need. A body that is not a JSON object comes back as an empty
    // map.
    QVariantMap resultOf(const QString &who, const QVariantMap &args) {
        const QByteArray body =
            QJsonDocument(QJsonObject{{"data", QJsonObject::fromVariantMap(args)}}).toJson(QJsonDocument::Compact);
        // The caller is part of the key because the same request can be answered differently for
        // another user. The body is a steady key: QJsonObject keeps its keys sorted, so equal
        // arguments give equal bytes.
        const QByteArray key = who.toUtf8() + body;
        // Asks for the key, not for a filled value, so an answer that was empty or an error is not
        // requested again either.
        if (!m_answers.contains(key)) {
            const auto response =
                m_backend->send("POST", "/" + m_backend->cloud().projectId() + "/europe-west3/" + kReportFunction, body,
                                m_backend->tokenOf(who));
            m_answers.insert(key, QJsonDocument::fromJson(response.body).object().toVariantMap());
        }
        return m_answers.value(key);
    }

private slots:
    // Runs once, before the other tests. The accountant gets the business through addUser; Amra's
    // account gets its access document written out below, because her rights need a role and an
    // employee id.
    void initTestCase() {
        m_backend = std::make_unique<testkit::Backend>();
        m_backend->cloud().seedAll(ReportSeed::golden());
        m_backend->addUser("knjigovodja", {kGolden});
        m_backend->addAccount("amra");
        // The employee id "e1" ties the account to Amra in the seeded data. The worker overview is
        // asked without naming an employee, so this link is what makes its figures hers.
        m_backend->cloud().seed(
            "owners/" + testkit::Backend::emailOf("amra"),
            {{"active", true},
             {"email", testkit::Backend::emailOf("amra")},
             {"accessLevels",
              QVariantList{QVariantMap{{"businessPath", kGolden}, {"role", "employee_plus"}, {"employeeId", "e1"}}}}});
    }
    void cleanupTestCase() { m_backend.reset(); }

    // Each row holds a caller, the arguments, the path of a table in the answer, its columns and
    // the expected lines. Columns are split at spaces, so a field name cannot contain one, and a
    // list continued on a second string literal needs the space at the end of the first, or two
    // names would run together. Rows with the same arguments share one answer.
    void sectionRows_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("path");  // below "result"
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("expected");
        const QString owner = "knjigovodja";
        const QVariantMap overview = goldenArgs({"overview"});
        // Done, no-shows and cancellations of reason "other": g07 (Amra, Manikir 15.50) and g04
        // (Belma, Farbanje 40.00) join the done ones.
        const QVariantMap overviewFiltered = goldenArgs({"overview"}, filterOf(true, true, {"other"}));

        // Total revenue is services plus sales: 345.08 + 49.30 = 394.38. The 24 reservations are
        // of every status, the money only of done ones.
        QTest::newRow("overview: totals")
            << owner << overview << "overview/totals"
            << "totalReservations revenueDone:2 revenueDoneReservations:2 revenueDoneWarehouse:2 soldItemsQuantity"
            << QStringList{"24|394.38|345.08|49.30|7"};
        // These add up to 22, not 24: g14 and g15, both on 30 March, have a status that is none of
        // the four. They count in the totals of the other sections too, without appearing in a
        // status column.
        QTest::newRow("overview: statuses") << owner << overview << "overview/status"
                                            << "done cancelled no_show denied" << QStringList{"14|6|1|1"};
        // The three sums give 345.08, the services' revenue. Sales are not credited to an employee
        // here, not even the one made on Amra's g13.
        QTest::newRow("overview: top employees") << owner << overview << "overview/topEmployees"
                                                 << "employeeName reservationsDone revenueDone:2"
                                                 << QStringList{"Amra|6|192.49", "Belma|5|106.30", "Cvijeta|3|46.29"};
        // The services carry their shares of the reservation's amount, not their list prices.
        // Farbanje is 41.90 from g02, 42.00 from g13 and twice 40.00, so 163.90; the six rows
        // together give 345.08 again.
        QTest::newRow("overview: top services add up to the services' revenue")
            << owner << overview << "overview/topServices"
            << "serviceName qty revenue:2" << QStringList{"Farbanje|4|163.90", "Šišanje|6|76.49",    "Manikir|3|47.61",
                                                          "Maska|2|20.48",     "Bez usluge|1|20.00", "Obrve|2|16.60"};
        // 31.50 + 17.80 gives the 49.30 of the totals, and 3 + 4 the seven pieces.
        QTest::newRow("overview: sold items at their lines' amounts")
            << owner << overview << "overview/warehouseSales/topItems"
            << "itemName qty revenue:2" << QStringList{"Šampon|3|31.50", "Gel|4|17.80"};
        // The filter adds 15.50 and 40.00 to the reservations' money, 345.08 to 400.58, and leaves
        // the sales and the number of reservations as they were.
        QTest::newRow("overview, money filter: totals")
            << owner << overviewFiltered << "overview/totals"
            << "totalReservations revenueDone:2 revenueDoneReservations:2 revenueDoneWarehouse:2 soldItemsQuantity"
            << QStringList{"24|449.88|400.58|49.30|7"};
        // Only the money follows the filter. reservationsDone stays at 6 and 5, because g07 and
        // g04 bring in revenue without becoming done.
        QTest::newRow("overview, money filter: top employees")
            << owner << overviewFiltered << "overview/topEmployees"
            << "employeeName reservationsDone revenueDone:2"
            << QStringList{"Amra|6|207.99", "Belma|5|146.30", "Cvijeta|3|46.29"};
        // Here the quantity does follow the filter, unlike the employees' count above: Farbanje
        // goes from 4 to 5 and Manikir from 3 to 4, along with their revenue.
        QTest::newRow("overview, money filter: top services")
            << owner << overviewFiltered << "overview/topServices"
            << "serviceName qty revenue:2" << QStringList{"Farbanje|5|203.90", "Šišanje|6|76.49",    "Manikir|4|63.11",
                                                          "Maska|2|20.48",     "Bez usluge|1|20.00", "Obrve|2|16.60"};

        const QVariantMap reservations = goldenArgs({"reservations"});
        // On 30 March the statuses give 3 of 5; the other two are g14 and g15. The totals of the
        // days add up to 24.
        QTest::newRow("reservations: days")
            << owner << reservations << "reservations/trendByDay"
            << "day total done cancelled no_show denied"
            << QStringList{"2025-03-28|4|3|1|0|0", "2025-03-29|5|2|1|1|1", "2025-03-30|5|3|0|0|0",
                           "2025-03-31|4|2|2|0|0", "2025-04-01|6|4|2|0|0"};
        // Days of the week count from Sunday as 1, so Friday 28 March is 6 and Tuesday 1 April is
        // 3. Hours are local. Hours without a reservation have no row, and each of the 24
        // reservations happens to have an hour to itself.
        QTest::newRow("reservations: hours of the week")
            << owner << reservations << "reservations/heatmap"
            << "dow hour total done"
            << QStringList{"1|1|1|1",  "1|3|1|1",  "1|10|1|1", "1|12|1|0", "1|15|1|0", "2|9|1|1",
                           "2|10|1|0", "2|11|1|0", "2|23|1|1", "3|0|1|1",  "3|9|1|1",  "3|10|1|0",
                           "3|11|1|0", "3|14|1|1", "3|23|1|1", "6|9|1|1",  "6|10|1|1", "6|11|1|0",
                           "6|23|1|1", "7|9|1|1",  "7|10|1|0", "7|11|1|0", "7|13|1|0", "7|14|1|1"};
        // 13 of 30 minutes, 4 of 45, 5 of 60, 2 of 90: 1050 / 24.
        QTest::newRow("reservations: durations") << owner << reservations << "reservations/duration"
                                                 << "avgMin:2 medianMin" << QStringList{"43.75|30"};
        // Problems are cancelled, no-show and denied together: 1 + 1 + 1 on 29 March. The day with
        // most problems comes first, and 30 March, which has none, is left out.
        QTest::newRow("reservations: problem days")
            << owner << reservations << "reservations/problemDays"
            << "day problems total"
            << QStringList{"2025-03-29|3|5", "2025-03-31|2|4", "2025-04-01|2|6", "2025-03-28|1|4"};

        const QVariantMap details = goldenArgs({"reservation_details"});
        // The amount is the reservation's own, so g02 shows 55.00 although its services list at
        // 52.50. The client without a name is written "Gost" here but stays empty in the employees
        // and clients sections. For g21 the services cell is empty; "Bez usluge" appears only
        // where services are added up.
        QTest::newRow("reservation details: done ones, local times")
            << owner << details << "reservationDetails/employees/reservations"
            << "^employeeName date time clientName services[name] totalPrice:2 status cancelReason"
            << QStringList{"Amra|2025-03-28|09:00|Amela|Šišanje, Farbanje|55.00|done|",
                           "Amra|2025-03-28|23:30|Amela|Šišanje|12.50|done|",
                           "Amra|2025-03-30|01:30|Klijent g11|Šišanje|12.50|done|",
                           "Amra|2025-03-30|10:00|Klijent g13|Farbanje, Maska|52.49|done|",
                           "Amra|2025-04-01|00:30|Klijent g20|Farbanje|40.00|done|",
                           "Amra|2025-04-01|09:00|Klijent g21||20.00|done|",
                           "Belma|2025-03-28|10:15|Gost|Manikir|15.50|done|",
                           "Belma|2025-03-29|14:00|Klijent g10|Obrve|8.30|done|",
                           "Belma|2025-03-30|03:30|Klijent g12|Farbanje|40.00|done|",
                           "Belma|2025-03-31|23:30|Klijent g19|Šišanje, Manikir|30.00|done|",
                           "Belma|2025-04-01|14:00|Klijent g24|Šišanje|12.50|done|",
                           "Cvijeta|2025-03-29|09:00|Bojan|Obrve, Maska|18.29|done|",
                           "Cvijeta|2025-03-31|09:00|Bojan|Manikir|15.50|done|",
                           "Cvijeta|2025-04-01|23:30|Amela|Šišanje|12.50|done|"};
        QTest::newRow("reservation details: employees' sums")
            << owner << details << "reservationDetails/employees"
            << "employeeName totalPrice:2" << QStringList{"Amra|192.49", "Belma|106.30", "Cvijeta|46.29"};
        // No-shows and three reasons, Cvijeta left out (her g18 would count).
        const QVariantMap detailsFiltered = goldenArgs(
            {"reservation_details"},
            filterOf(false, true, {"duplicate", "client_cancel", "unavailable_worker", "uncategorized"}, {"e3"}));
        // With done switched off, the done reservations disappear and only what the filter names
        // is left. Belma's g04 and g22 were cancelled for reasons that are not on the list, so
        // they are missing. The reason cell is filled for g08 alone.
        QTest::newRow("reservation details, money filter")
            << owner << detailsFiltered << "reservationDetails/employees/reservations"
            << "^employeeName date time clientName totalPrice:2 status cancelReason"
            << QStringList{"Amra|2025-03-29|10:00|Klijent g07|15.50|no_show|",
                           "Amra|2025-03-29|11:30|Klijent g08|12.50|cancelled|Dupla rezervacija",
                           "Amra|2025-03-31|10:00|Klijent g17|8.30|cancelled|",
                           "Belma|2025-04-01|11:00|Klijent g23|12.50|cancelled|"};
        // 15.50 + 12.50 + 8.30 = 36.30 for Amra. An excluded employee has no row at all, not a row
        // of zeros.
        QTest::newRow("reservation details, money filter: sums")
            << owner << detailsFiltered << "reservationDetails/employees"
            << "employeeName totalPrice:2" << QStringList{"Amra|36.30", "Belma|12.50"};

        const QVariantMap cancellations = goldenArgs({"cancellations"});
        // Affected means cancelled or no-show, 6 + 1 = 7; the denied reservation is not among
        // them. The money follows the same rule: 101.30 + 15.50 = 116.80.
        QTest::newRow("cancellations: summary")
            << owner << cancellations << "cancellations/summary"
            << "totalReservations cancelled no_show affected cancelledTotalPrice:2 noShowTotalPrice:2 "
               "affectedTotalPrice:2"
            << QStringList{"24|6|1|7|101.30|15.50|116.80"};
        // Covers the six cancellations, 101.30 in all. The no-show has no row here, and a
        // cancellation without a reason gets "Bez razloga" so that the counts still add up.
        QTest::newRow("cancellations: reasons")
            << owner << cancellations << "cancellations/reasons"
            << "reason cancelledBy count totalPrice:2"
            << QStringList{"Otkazao klijent|client|1|8.30", "Dupla rezervacija|owner|1|12.50",
                           "Neplanirano|owner|1|15.50",     "Nedostupan radnik|owner|1|12.50",
                           "Drugo|owner|1|40.00",           "Bez razloga|owner|1|12.50"};
        // A day without trouble keeps its row of zeros, as 30 March shows, whereas the problem
        // days leave it out.
        QTest::newRow("cancellations: days")
            << owner << cancellations << "cancellations/byDay"
            << "day totalReservations cancelled no_show affected cancelledTotalPrice:2 noShowTotalPrice:2 "
               "affectedTotalPrice:2"
            << QStringList{"2025-03-28|4|1|0|1|40.00|0.00|40.00", "2025-03-29|5|1|1|2|12.50|15.50|28.00",
                           "2025-03-30|5|0|0|0|0.00|0.00|0.00", "2025-03-31|4|2|0|2|20.80|0.00|20.80",
                           "2025-04-01|6|2|0|2|28.00|0.00|28.00"};
        // The columns split a day's cancelled money: on 31 March 12.50 + 8.30 = 20.80. No column
        // exists for no-shows, so 29 March shows 12.50 here against 28.00 affected in the rows
        // above.
        QTest::newRow("cancellations: reasons of each day")
            << owner << cancellations << "cancellations/byDay"
            << "day duplicateBooking duplicateBookingTotalPrice:2 unexpected unexpectedTotalPrice:2 "
               "employeeUnavailable employeeUnavailableTotalPrice:2 otherReason otherReasonTotalPrice:2 "
               "cancelledByClient cancelledByClientTotalPrice:2 withoutReason withoutReasonTotalPrice:2"
            << QStringList{"2025-03-28|0|0.00|0|0.00|0|0.00|1|40.00|0|0.00|0|0.00",
                           "2025-03-29|1|12.50|0|0.00|0|0.00|0|0.00|0|0.00|0|0.00",
                           "2025-03-30|0|0.00|0|0.00|0|0.00|0|0.00|0|0.00|0|0.00",
                           "2025-03-31|0|0.00|0|0.00|1|12.50|0|0.00|1|8.30|0|0.00",
                           "2025-04-01|0|0.00|1|15.50|0|0.00|0|0.00|0|0.00|1|12.50"};
        // This table does include the no-show, as a reason of its own, so its rows add up to the
        // 116.80 affected. They run from the highest amount down, and equal amounts here stand in
        // order of the employee's name.
        QTest::newRow("cancellations: employee, category and reason")
            << owner << cancellations << "cancellations/byEmployeeCategoryReason"
            << "employeeName categoryName reason count totalPrice:2"
            << QStringList{"Belma|Kosa|Drugo|1|40.00",
                           "Amra|Nokti|No-show|1|15.50",
                           "Belma|Nokti|Neplanirano|1|15.50",
                           "Amra|Kosa|Dupla rezervacija|1|12.50",
                           "Belma|Kosa|Bez razloga|1|12.50",
                           "Cvijeta|Kosa|Nedostupan radnik|1|12.50",
                           "Amra|Bez kategorije|Otkazao klijent|1|8.30"};

        const QVariantMap finance = goldenArgs({"finance"});
        // The same money as in the overview, from a request of its own, so the two sections are
        // checked separately against the same figures.
        QTest::newRow("finance: summary")
            << owner << finance << "finance/summary"
            << "totalRevenue:2 servicesRevenue:2 warehouseRevenue:2 doneCount soldItemsQuantity hasWarehouse"
            << QStringList{"394.38|345.08|49.30|14|7|true"};
        // Days add up to the summary: the sales are 21.00 + 23.85 + 4.45 = 49.30. The 23.85 of 30
        // March fits one Šampon at 10.50 and three Gel at 4.45, the pieces' average prices over
        // the period.
        QTest::newRow("finance: days")
            << owner << finance << "finance/revenueByDay"
            << "day servicesRevenue:2 warehouseRevenue:2 totalRevenue:2 doneCount soldItemsQuantity"
            << QStringList{"2025-03-28|83.00|21.00|104.00|3|2", "2025-03-29|26.59|0.00|26.59|2|0",
                           "2025-03-30|104.99|23.85|128.84|3|4", "2025-03-31|45.50|0.00|45.50|2|0",
                           "2025-04-01|85.00|4.45|89.45|4|1"};
        QTest::newRow("finance: employees") << owner << finance << "finance/revenueByEmployee"
                                            << "employeeName doneCount revenueDone:2"
                                            << QStringList{"Amra|6|192.49", "Belma|5|106.30", "Cvijeta|3|46.29"};
        QTest::newRow("finance: services add up to the services tile")
            << owner << finance << "finance/revenueByService"
            << "serviceName qty revenue:2" << QStringList{"Farbanje|4|163.90", "Šišanje|6|76.49",    "Manikir|3|47.61",
                                                          "Maska|2|20.48",     "Bez usluge|1|20.00", "Obrve|2|16.60"};
        QTest::newRow("finance: items at their lines' amounts")
            << owner << finance << "finance/warehouseItems"
            << "itemId itemName qty revenue:2" << QStringList{"3|Šampon|3|31.50", "7|Gel|4|17.80"};
        // The first band, 00-06, is six hours long; the others shown have three, and the last ends
        // at midnight. Done reservations alone count, by their local start: on 30 March 01:30 and
        // 03:30 share a band, 12.50 + 40.00 = 52.50.
        QTest::newRow("finance: three-hour bands")
            << owner << finance << "finance/heatmap3h"
            << "day bucket qty revenue:2"
            << QStringList{"2025-03-28|09-12|2|70.50", "2025-03-28|21-00|1|12.50", "2025-03-29|09-12|1|18.29",
                           "2025-03-29|12-15|1|8.30",  "2025-03-30|00-06|2|52.50", "2025-03-30|09-12|1|52.49",
                           "2025-03-31|09-12|1|15.50", "2025-03-31|21-00|1|30.00", "2025-04-01|00-06|1|40.00",
                           "2025-04-01|09-12|1|20.00", "2025-04-01|12-15|1|12.50", "2025-04-01|21-00|1|12.50"};
        // Numbered like the reservations' hours, but with the 14 done reservations only, so an
        // hour that saw just a cancellation has no row.
        QTest::newRow("finance: hours of the week")
            << owner << finance << "finance/heatByHour"
            << "dow hour qty revenue:2"
            << QStringList{"1|1|1|12.50",  "1|3|1|40.00",  "1|10|1|52.49", "2|9|1|15.50",  "2|23|1|30.00",
                           "3|0|1|40.00",  "3|9|1|20.00",  "3|14|1|12.50", "3|23|1|12.50", "6|9|1|55.00",
                           "6|10|1|15.50", "6|23|1|12.50", "7|9|1|18.29",  "7|14|1|8.30"};

        const QVariantMap employees = goldenArgs({"employees"});
        // Amra's statuses give 9 of 10 and Cvijeta's 4 of 5; the missing ones are g15 and g14.
        // Denied and cancelled reservations count in the total but bring neither revenue nor pay.
        QTest::newRow("employees: totals")
            << owner << employees << "employees/employees"
            << "employeeName totals.totalReservations totals.done totals.cancelled totals.no_show totals.denied "
               "totals.revenueDone:2 totals.payrollDone:2"
            << QStringList{"Amra|10|6|2|1|0|192.49|83.29", "Belma|9|5|3|0|1|106.30|31.01",
                           "Cvijeta|5|3|1|0|0|46.29|3.88"};
        // An employee's day has a row as soon as a reservation falls on it. That is why Cvijeta
        // has 30 March with nothing but zeros, from g14, and no 28 March. Pay is the sum of the
        // services' rounded pay: Amra's 28 March is 5.00 + 5.24 + 20.95 = 31.19.
        QTest::newRow("employees: days")
            << owner << employees << "employees/employees/byDay"
            << "^employeeName day done cancelled no_show denied revenueDone:2 payrollDone:2"
            << QStringList{"Amra|2025-03-28|2|0|0|0|67.50|31.19",   "Amra|2025-03-29|0|1|1|0|0.00|0.00",
                           "Amra|2025-03-30|2|0|0|0|64.99|28.10",   "Amra|2025-03-31|0|1|0|0|0.00|0.00",
                           "Amra|2025-04-01|2|0|0|0|60.00|24.00",   "Belma|2025-03-28|1|1|0|0|15.50|5.43",
                           "Belma|2025-03-29|1|0|0|1|8.30|0.00",    "Belma|2025-03-30|1|0|0|0|40.00|12.00",
                           "Belma|2025-03-31|1|0|0|0|30.00|9.83",   "Belma|2025-04-01|1|2|0|0|12.50|3.75",
                           "Cvijeta|2025-03-29|1|0|0|0|18.29|0.00", "Cvijeta|2025-03-30|0|0|0|0|0.00|0.00",
                           "Cvijeta|2025-03-31|1|1|0|0|15.50|3.88", "Cvijeta|2025-04-01|1|0|0|0|12.50|0.00"};
        // Clients are counted per employee, so Amela has a row under Amra and another under
        // Cvijeta. Within an employee the highest revenue comes first, and equal revenue goes by
        // name. The last visit is the day of any reservation, even a no-show such as g07.
        QTest::newRow("employees: clients")
            << owner << employees << "employees/employees/clients"
            << "^employeeName clientName clientEmail total done cancelled no_show denied revenueDone:2 "
               "payrollDone:2 lastVisitDay"
            << QStringList{"Amra|Amela|amela@example.ba|2|2|0|0|0|67.50|31.19|2025-03-28",
                           "Amra|Klijent g13||1|1|0|0|0|52.49|23.10|2025-03-30",
                           "Amra|Klijent g20||1|1|0|0|0|40.00|20.00|2025-04-01",
                           "Amra|Klijent g21||1|1|0|0|0|20.00|4.00|2025-04-01",
                           "Amra|Klijent g11||1|1|0|0|0|12.50|5.00|2025-03-30",
                           "Amra|Klijent g07||1|0|0|1|0|0.00|0.00|2025-03-29",
                           "Amra|Klijent g08||1|0|1|0|0|0.00|0.00|2025-03-29",
                           "Amra|Klijent g15||1|0|0|0|0|0.00|0.00|2025-03-30",
                           "Amra|Klijent g17||1|0|1|0|0|0.00|0.00|2025-03-31",
                           "Belma|Klijent g12||1|1|0|0|0|40.00|12.00|2025-03-30",
                           "Belma|Klijent g19||1|1|0|0|0|30.00|9.83|2025-03-31",
                           "Belma|||1|1|0|0|0|15.50|5.43|2025-03-28",
                           "Belma|Klijent g24||1|1|0|0|0|12.50|3.75|2025-04-01",
                           "Belma|Klijent g10||1|1|0|0|0|8.30|0.00|2025-03-29",
                           "Belma|Klijent g04||1|0|1|0|0|0.00|0.00|2025-03-28",
                           "Belma|Klijent g09||1|0|0|0|1|0.00|0.00|2025-03-29",
                           "Belma|Klijent g22||1|0|1|0|0|0.00|0.00|2025-04-01",
                           "Belma|Klijent g23||1|0|1|0|0|0.00|0.00|2025-04-01",
                           "Cvijeta|Bojan|bojan@example.ba|2|2|0|0|0|33.79|3.88|2025-03-31",
                           "Cvijeta|Amela|amela@example.ba|1|1|0|0|0|12.50|0.00|2025-04-01",
                           "Cvijeta|Klijent g14||1|0|0|0|0|0.00|0.00|2025-03-30",
                           "Cvijeta|Klijent g18||1|0|1|0|0|0.00|0.00|2025-03-31"};

        const QVariantMap payroll = goldenArgs({"payroll"});
        // "uncategorized" is the id of a category here, while in the money filter above the same
        // word names cancellations without a reason.
        QTest::newRow("payroll: categories")
            << owner << payroll << "payroll/categories"
            << "categoryId name" << QStringList{"uncategorized|Bez kategorije", "hair|Kosa", "nails|Nokti"};
        // Work days are days with a counted reservation: Amra had bookings on five days but done
        // ones on three, 28 and 30 March and 1 April.
        QTest::newRow("payroll: employees")
            << owner << payroll << "payroll/employees"
            << "employeeName workDays totals.revenueDone:2 totals.payrollDone:2"
            << QStringList{"Amra|3|192.49|83.29", "Belma|5|106.30|31.01", "Cvijeta|3|46.29|3.88"};
        // Amra's hair: 162.00 at 40 and 50 % paid 77.19, an effective 47.65 %.
        QTest::newRow("payroll: by category, the uncategorized at the other percent")
            << owner << payroll << "payroll/employees/categories"
            << "^employeeName categoryName revenueDone:2 payrollPercent:2 payrollDone:2 mixedRates"
            << QStringList{"Amra|Bez kategorije|30.49|20.00|6.10|false",
                           "Amra|Kosa|162.00|47.65|77.19|true",
                           "Amra|Nokti|0.00|0.00|0.00|false",
                           "Belma|Bez kategorije|8.30|0.00|0.00|false",
                           "Belma|Kosa|65.89|30.00|19.77|false",
                           "Belma|Nokti|32.11|35.00|11.24|false",
                           "Cvijeta|Bez kategorije|18.29|0.00|0.00|false",
                           "Cvijeta|Kosa|12.50|0.00|0.00|false",
                           "Cvijeta|Nokti|15.50|25.00|3.88|false"};
        const QVariantMap payrollFiltered = goldenArgs({"payroll"}, filterOf(true, true, {"other"}));
        // g07 gives Amra 29 March as a fourth work day and 15.50 more revenue, but no pay: Manikir
        // has a category, nails, for which she has no percent, and "other" does not step in for
        // it. Belma's g04 pays 30 % of 40.00, so 31.01 becomes 43.01.
        QTest::newRow("payroll, money filter: employees")
            << owner << payrollFiltered << "payroll/employees"
            << "employeeName workDays totals.revenueDone:2 totals.payrollDone:2"
            << QStringList{"Amra|4|207.99|83.29", "Belma|5|146.30|43.01", "Cvijeta|3|46.29|3.88"};
        // Belma's hair grows by the same reservation, 65.89 to 105.89 in revenue and 19.77 to
        // 31.77 in pay. Categories without revenue keep a row of zeros for each employee.
        QTest::newRow("payroll, money filter: by category")
            << owner << payrollFiltered << "payroll/employees/categories"
            << "^employeeName categoryName revenueDone:2 payrollPercent:2 payrollDone:2 mixedRates"
            << QStringList{"Amra|Bez kategorije|30.49|20.00|6.10|false",
                           "Amra|Kosa|162.00|47.65|77.19|true",
                           "Amra|Nokti|15.50|0.00|0.00|false",
                           "Belma|Bez kategorije|8.30|0.00|0.00|false",
                           "Belma|Kosa|105.89|30.00|31.77|false",
                           "Belma|Nokti|32.11|35.00|11.24|false",
                           "Cvijeta|Bez kategorije|18.29|0.00|0.00|false",
                           "Cvijeta|Kosa|12.50|0.00|0.00|false",
                           "Cvijeta|Nokti|15.50|25.00|3.88|false"};

        const QVariantMap services = goldenArgs({"services"});
        // The revenue per service once more, from a third section and under the field name
        // totalKm; the sum is again 345.08.
        QTest::newRow("services") << owner << services << "services/services"
                                  << "serviceName totalKm:2"
                                  << QStringList{"Farbanje|163.90", "Šišanje|76.49",    "Manikir|47.61",
                                                 "Maska|20.48",     "Bez usluge|20.00", "Obrve|16.60"};
        // Days without revenue for a service are left out. Shares are added within the day:
        // Farbanje on 30 March is 40.00 from g12 and 42.00 from g13, and Manikir on 31 March is
        // 15.50 + 16.61 = 32.11.
        QTest::newRow("services: days") << owner << services << "services/services/byDay"
                                        << "^serviceName day km:2"
                                        << QStringList{"Farbanje|2025-03-28|41.90", "Farbanje|2025-03-30|82.00",
                                                       "Farbanje|2025-04-01|40.00", "Šišanje|2025-03-28|25.60",
                                                       "Šišanje|2025-03-30|12.50",  "Šišanje|2025-03-31|13.39",
                                                       "Šišanje|2025-04-01|25.00",  "Manikir|2025-03-28|15.50",
                                                       "Manikir|2025-03-31|32.11",  "Maska|2025-03-29|9.99",
                                                       "Maska|2025-03-30|10.49",    "Bez usluge|2025-04-01|20.00",
                                                       "Obrve|2025-03-29|16.60"};

        const QVariantMap clients = goldenArgs({"clients"});
        // Here a client is one row across employees: Amela's 67.50 with Amra and 12.50 with
        // Cvijeta make 80.00. That turns 24 reservations into 21 rows. The order is by revenue,
        // then by name, and the client without name or e-mail keeps a row of their own.
        QTest::newRow("clients")
            << owner << clients << "clients/clients"
            << "clientName clientEmail totals.totalReservations totals.done totals.cancelled totals.no_show "
               "totals.denied totals.revenueDone:2"
            << QStringList{"Amela|amela@example.ba|3|3|0|0|0|80.00",
                           "Klijent g13||1|1|0|0|0|52.49",
                           "Klijent g12||1|1|0|0|0|40.00",
                           "Klijent g20||1|1|0|0|0|40.00",
                           "Bojan|bojan@example.ba|2|2|0|0|0|33.79",
                           "Klijent g19||1|1|0|0|0|30.00",
                           "Klijent g21||1|1|0|0|0|20.00",
                           "||1|1|0|0|0|15.50",
                           "Klijent g11||1|1|0|0|0|12.50",
                           "Klijent g24||1|1|0|0|0|12.50",
                           "Klijent g10||1|1|0|0|0|8.30",
                           "Klijent g04||1|0|1|0|0|0.00",
                           "Klijent g07||1|0|0|1|0|0.00",
                           "Klijent g08||1|0|1|0|0|0.00",
                           "Klijent g09||1|0|0|0|1|0.00",
                           "Klijent g14||1|0|0|0|0|0.00",
                           "Klijent g15||1|0|0|0|0|0.00",
                           "Klijent g17||1|0|1|0|0|0.00",
                           "Klijent g18||1|0|1|0|0|0.00",
                           "Klijent g22||1|0|1|0|0|0.00",
                           "Klijent g23||1|0|1|0|0|0.00"};
        // The clients stand in the same order as above, with their days ascending. g14 and g15
        // give rows of zeros, since a reservation makes a day appear whatever its status.
        QTest::newRow("clients: days")
            << owner << clients << "clients/clients/byDay"
            << "^clientName day done cancelled no_show denied revenueDone:2"
            << QStringList{"Amela|2025-03-28|2|0|0|0|67.50",       "Amela|2025-04-01|1|0|0|0|12.50",
                           "Klijent g13|2025-03-30|1|0|0|0|52.49", "Klijent g12|2025-03-30|1|0|0|0|40.00",
                           "Klijent g20|2025-04-01|1|0|0|0|40.00", "Bojan|2025-03-29|1|0|0|0|18.29",
                           "Bojan|2025-03-31|1|0|0|0|15.50",       "Klijent g19|2025-03-31|1|0|0|0|30.00",
                           "Klijent g21|2025-04-01|1|0|0|0|20.00", "|2025-03-28|1|0|0|0|15.50",
                           "Klijent g11|2025-03-30|1|0|0|0|12.50", "Klijent g24|2025-04-01|1|0|0|0|12.50",
                           "Klijent g10|2025-03-29|1|0|0|0|8.30",  "Klijent g04|2025-03-28|0|1|0|0|0.00",
                           "Klijent g07|2025-03-29|0|0|1|0|0.00",  "Klijent g08|2025-03-29|0|1|0|0|0.00",
                           "Klijent g09|2025-03-29|0|0|0|1|0.00",  "Klijent g14|2025-03-30|0|0|0|0|0.00",
                           "Klijent g15|2025-03-30|0|0|0|0|0.00",  "Klijent g17|2025-03-31|0|1|0|0|0.00",
                           "Klijent g18|2025-03-31|0|1|0|0|0.00",  "Klijent g22|2025-04-01|0|1|0|0|0.00",
                           "Klijent g23|2025-04-01|0|1|0|0|0.00"};

        // March holds g00 (the evening before the period) and April g26 (the night after it).
        QVariantMap months = goldenArgs({"months"}, {{"months", QStringList{"2025-04", "2025-03"}}});
        // Replaces the five days of goldenArgs with the two whole months, so that g00 and g26 lie
        // inside the period asked for.
        months.insert("startDate", "2025-03-01");
        months.insert("endDate", "2025-04-30");
        // March is the 18 reservations of the other sections plus g00, and 260.08 + 12.50 =
        // 272.58; April is 6 plus g26. Sales are not in this revenue. The months are asked for as
        // April, March and have to come back in ascending order.
        QTest::newRow("months") << owner << months << "months/months"
                                << "ym total done cancelled no_show denied revenueDone:2"
                                << QStringList{"2025-03|19|11|4|1|1|272.58", "2025-04|7|5|2|0|0|97.50"};

        // Amra's own figures; the sale on her g13 counts, the counter sales count for nobody.
        const QVariantMap worker = goldenArgs({"worker_overview"});
        // The worker's days are listed even when nothing was done, and reservations counts done
        // ones only: on 29 March Amra had a no-show and a cancellation, and the row says 0. On 30
        // March 64.99 + 23.85 = 88.84.
        QTest::newRow("worker overview: days")
            << "amra" << worker << "workerOverview/days"
            << "day reservationRevenue:2 salesRevenue:2 totalRevenue:2 reservations"
            << QStringList{"2025-03-28|67.50|0.00|67.50|2", "2025-03-29|0.00|0.00|0.00|0",
                           "2025-03-30|64.99|23.85|88.84|2", "2025-03-31|0.00|0.00|0.00|0",
                           "2025-04-01|60.00|0.00|60.00|2"};
        // Of the 49.30 in sales only 23.85 is hers; the other 25.45, which is 21.00 and 4.45, were
        // sold at the counter.
        QTest::newRow("worker overview: totals") << "amra" << worker << "workerOverview/totals"
                                                 << "reservationRevenue:2 salesRevenue:2 totalRevenue:2 reservations"
                                                 << QStringList{"192.49|23.85|216.34|6"};
    }
    void sectionRows() {
        QFETCH(QString, who);
        QFETCH(QVariantMap, args);
        QFETCH(QString, path);
        QFETCH(QString, fields);
        QFETCH(QStringList, expected);
        const QVariantMap answer = resultOf(who, args);
        // Checked first, because collectRows would turn a refused request into a row of blanks. On
        // failure the message is the whole answer, with the error in it.
        QVERIFY2(answer.contains("result"), qPrintable(QJsonDocument::fromVariant(answer).toJson()));
        QStringList rows;
        collectRows(answer.value("result"), path.split('/'), fields.split(' '), {}, rows);
        // Compares the lists in order, so the report's sorting is part of what is tested, not just
        // the set of rows.
        QCOMPARE(rows, expected);
    }

    // The desk's warehouse is the writer the report must agree with: two pieces at 10.50 sold at
    // the counter are 21.00 KM in every figure of the sale.
    void warehouseSaleCountsItsLineAmount() {
        // A business apart from the golden one, so that the new item and its sale cannot shift the
        // golden figures.
        const QString business = QStringLiteral("business_sarajevo/salon_w");
        m_backend->addUser("prodavac", {business});
        auto firestore = m_backend->cloud().newClient();
        const QString token = m_backend->tokenOf("prodavac");
        // The lambda holds its own copy of the token and hands out a finished task whenever the
        // client asks for one.
        firestore->setIdTokenProvider([token] { return fixedToken(token); });
        const magacin::MagacinRepository repo(*firestore);
        core::StoreContext store;
        store.businessPath = business;
        store.role = QStringLiteral("owner");
        const magacin::WarehouseItem item =
            testsupport::await(repo.createWarehouseItem(store, QStringLiteral("Šampon"), 10, 10.5));
        magacin::MagacinSellRequest sale;
        // Without a zone this is the machine's local time. Noon leaves room on both sides: on a
        // machine set to UTC it is 14:00 in Sarajevo, still the 14 May that the report is asked
        // for.
        sale.soldAt = QDateTime(QDate(2025, 5, 14), QTime(12, 0));
        // With no third value given, the sale is priced from the item itself: 2 pieces at 10.50.
        sale.lines = {{item.key, 2, std::nullopt}};
        const magacin::MagacinSaleResult sold = testsupport::await(repo.sellItems(store, sale));
        // Checks the writer's own total first, so that a wrong figure further down points to the
        // report and not to the sale.
        QCOMPARE(sold.totalPriceBam, 21.0);

        QVariantMap args = goldenArgs({"overview", "finance"});
        // Only the id is replaced. The collection stays the one cut from kGolden, so the request
        // finds this business only as long as the golden one is in business_sarajevo too.
        args.insert("businessId", "salon_w");
        args.insert("startDate", "2025-05-14");
        args.insert("endDate", "2025-05-14");
        const QVariant result = resultOf("prodavac", args).value("result");
        QStringList items, topItems, totals;
        // All three tables are read from one answer, so finance and overview are compared on the
        // same state of the warehouse. The empty parent is enough because no field here starts
        // with "^".
        collectRows(result, {"finance", "warehouseItems"}, {"itemName", "qty", "revenue:2"}, {}, items);
        collectRows(result, {"overview", "warehouseSales", "topItems"}, {"itemName", "qty", "revenue:2"}, {}, topItems);
        collectRows(result, {"overview", "totals"}, {"revenueDoneWarehouse:2", "soldItemsQuantity"}, {}, totals);
        QCOMPARE(items, QStringList{"Šampon|2|21.00"});
        QCOMPARE(topItems, QStringList{"Šampon|2|21.00"});
        QCOMPARE(totals, QStringList{"21.00|2"});
    }

    // Months are one read each: more than the months picker lets anyone choose is refused with
    // the limit and the number asked, before anything is read.
    void refusesTooManyMonths_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("refusal");  // empty: answered
        QTest::newRow("60") << 60 << "";
        // One past the limit, the smallest request to be refused. The larger number in the next
        // row makes sure the message names the count that was asked for, not a capped one.
        QTest::newRow("61") << 61 << "najviše 60 mjeseci (traženo 61)";
        QTest::newRow("95000") << 95000 << "najviše 60 mjeseci (traženo 95000)";
    }
    void refusesTooManyMonths() {
        QFETCH(int, count);
        QFETCH(QString, refusal);
        QStringList list;
        for (int i = 0; i < count; ++i) {
            // The remainder keeps the months between 2020-01 and 2024-12, exactly 60 different
            // ones, which matches the start and end dates set below.
            const QDate first = QDate(2020, 1, 1).addMonths(i % 60);
            // Past 60, the same months again: still refused for the count, before the repeats.
            list << first.toString("yyyy-MM");
        }
        QVariantMap args = goldenArgs({"months"}, {{"months", list}});
        args.insert("startDate", "2020-01-01");
        args.insert("endDate", "2024-12-31");
        const QVariantMap answer = resultOf("knjigovodja", args);
        if (refusal.isEmpty()) {
            // Each month asked for has to come back as an entry, so the list must hold all 60.
            QCOMPARE(answer.value("result").toMap().value("months").toMap().value("months").toList().size(), 60);
        } else {
            const QVariantMap error = answer.value("error").toMap();
            // A refusal comes under "error", with a status for the program and a message for the
            // reader. The message is searched for the limit and the count, so the words around
            // them may change.
            QCOMPARE(error.value("status").toString(), QStringLiteral("INVALID_ARGUMENT"));
            QVERIFY2(error.value("message").toString().contains(refusal),
                     qPrintable(error.value("message").toString()));
        }
    }

    // A report takes no place in the line of requests: while one is being computed, a commit of
    // another business goes through (and so does one of its own).
    void reportHoldsUpNoCommit() {
        // A separate backend, because the lookup set below holds up a report call until it is
        // released, which must not reach the tests that share m_backend.
        testkit::Backend backend;
        backend.addUser("vlasnik", {kGolden, QStringLiteral("business_sarajevo/drugi")});
        const QString token = backend.tokenOf("vlasnik");
        // Both start at zero. "entered" tells the test that the report is running, and "release"
        // lets it go on. The flag is atomic because the worker sets it and the test's thread reads
        // it.
        QSemaphore entered, release;
        std::atomic<bool> waitedOut{false};
        // The call stops as it starts, on its worker, until the commit has been answered.
        backend.functions().setOwnerLookup([&](const cloud::Caller &) -> std::optional<QVariantMap> {
            entered.release();
            // If commits did wait for reports, the commit would wait for this call and this call
            // for the commit. The limit of 20 seconds breaks that circle, and the flag turns it
            // into a failed check, not a hang.
            if (!release.tryAcquire(1, 20000)) waitedOut = true;
            return std::nullopt;
        });
        QNetworkAccessManager nam;
        QNetworkRequest post(QUrl(backend.url("/" + backend.cloud().projectId() + "/europe-west3/" + kReportFunction)));
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        post.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        const QByteArray body =
            QJsonDocument(QJsonObject{{"data", QJsonObject::fromVariantMap(goldenArgs({"overview"}))}}).toJson();
        // Posted directly because the test must go on while the report is unanswered; post returns
        // at once. The reply is declared after the manager and so is destroyed before it.
        std::unique_ptr<QNetworkReply> report(nam.post(post, body));
        // Without this wait the commit could be through before the report had started, and the
        // test would prove nothing.
        QVERIFY(testsupport::waitFor([&] { return entered.tryAcquire(); }, 20000));

        const QString name = "projects/" + backend.cloud().projectId() +
                             "/databases/(default)/documents/business_sarajevo/drugi/notes/n1";
        // An update with no fields is enough: what matters is that the commit is answered, not
        // what it writes.
        const QJsonObject write{{"update", QJsonObject{{"name", name}, {"fields", QJsonObject{}}}}};
        const QByteArray commit = QJsonDocument(QJsonObject{{"writes", QJsonArray{write}}}).toJson();
        const auto committed = backend.send(
            "POST", "/v1/projects/" + backend.cloud().projectId() + "/databases/(default)/documents:commit", commit,
            token);
        // Must be read before the release; afterwards the report may finish at any moment and the
        // value would say nothing.
        const bool reportStillHeld = !report->isFinished();
        // Comes before the checks because a failed QCOMPARE or QVERIFY leaves the function at
        // once, and the worker would then stay blocked until its 20 seconds ran out.
        release.release();
        QCOMPARE(committed.status, 200);
        QVERIFY(reportStillHeld);
        QVERIFY(!waitedOut);
        // The report that was held back must still finish properly, so the test waits for its
        // reply and expects 200 for it as well.
        QVERIFY(testsupport::waitFor([&] { return report->isFinished(); }, 20000));
        QCOMPARE(report->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }
};

ZD_REGISTER_TEST(TestReportGolden)
#include "tst_report_golden.moc"
