#include "support/report_seed.h"

#include "platform/docs/model/value.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtCore/QVariantList>

namespace testsupport {

namespace {

const QTimeZone &sarajevo() {
    static const QTimeZone zone("Europe/Sarajevo");
    return zone;
}

QVariant at(const QDate &day, int hour, int minute) {
    return QVariant::fromValue(docs::Timestamp::fromDateTime(QDateTime(day, QTime(hour, minute), sarajevo())));
}

QVariantMap service(const QString &id, const QString &name, const QString &category, const QVariant &price) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("categoryId"), category},
            {QStringLiteral("categoryName"),
             category == QLatin1String("hair") ? QStringLiteral("Kosa") : QStringLiteral("Nokti")},
            {QStringLiteral("price"), price}};
}

struct Booking {
    QString id;
    QDate day;
    int hour;
    int minute;
    int minutes;
    QString status;
    QString employee;  // "e1" or "e2"
    QVariantList services;
    QString reason;
};

QPair<QString, QVariantMap> reservationDoc(const QString &business, const Booking &b) {
    QVariantMap m{
        {QStringLiteral("status"), b.status},
        {QStringLiteral("startAt"), at(b.day, b.hour, b.minute)},
        {QStringLiteral("endAt"), QVariant::fromValue(docs::Timestamp::fromDateTime(
                                      QDateTime(b.day, QTime(b.hour, b.minute), sarajevo()).addSecs(b.minutes * 60)))},
        {QStringLiteral("employeeId"), b.employee},
        {QStringLiteral("employeeName"),
         b.employee == QLatin1String("e1") ? QStringLiteral("Amra") : QStringLiteral("Belma")},
        {QStringLiteral("clientName"), QStringLiteral("Klijent ") + b.id},
        {QStringLiteral("services"), b.services}};
    if (!b.reason.isEmpty()) m.insert(QStringLiteral("cancelReason"), b.reason);
    return {business + QStringLiteral("/reservations_slots/") + b.id, m};
}

QVariantMap saleEntry(const QString &type, const QString &reservationId, const QString &item, const QString &name,
                      qint64 quantity, double price, bool active = true) {
    QVariantMap m{{QStringLiteral("saleType"), type},
                  {QStringLiteral("items"), QVariantMap{{item, QVariantMap{{QStringLiteral("n"), name},
                                                                           {QStringLiteral("q"), quantity},
                                                                           {QStringLiteral("p"), price}}}}},
                  {QStringLiteral("totalQuantity"), quantity},
                  {QStringLiteral("totalPriceBam"), price * double(quantity)},
                  {QStringLiteral("active"), active}};
    if (!reservationId.isEmpty()) m.insert(QStringLiteral("reservationId"), reservationId);
    return m;
}

}  // namespace

ReportSeed::Documents ReportSeed::smallWeek(const QString &business) {
    const QDate d2(2025, 3, 2), d3(2025, 3, 3), d5(2025, 3, 5), d8(2025, 3, 8);
    const QVariant cut = service(QStringLiteral("s_cut"), QStringLiteral("Šišanje"), QStringLiteral("hair"), 10.1);
    const QVariant dye = service(QStringLiteral("s_dye"), QStringLiteral("Farbanje"), QStringLiteral("hair"), 20.2);
    const QVariant nails = service(QStringLiteral("s_nails"), QStringLiteral("Manikir"), QStringLiteral("nails"),
                                   QStringLiteral("15,50 KM"));
    const QList<Booking> bookings{
        {QStringLiteral("r1"), d2, 9, 0, 30, QStringLiteral("done"), QStringLiteral("e1"), {cut, dye}, {}},
        {QStringLiteral("r2"), d2, 10, 0, 60, QStringLiteral(" Completed "), QStringLiteral("e2"), {nails}, {}},
        {QStringLiteral("r3"), d3, 9, 30, 45, QStringLiteral("no-show"), QStringLiteral("e1"), {cut}, {}},
        {QStringLiteral("r4"),
         d3,
         11,
         0,
         30,
         QStringLiteral("canceled"),
         QStringLiteral("e2"),
         {dye},
         QStringLiteral("Drugo")},
        {QStringLiteral("r5"),
         d5,
         14,
         0,
         30,
         QStringLiteral("cancelled"),
         QStringLiteral("e1"),
         {nails},
         QStringLiteral("Dupla rezervacija")},
        {QStringLiteral("r6"), d5, 15, 0, 90, QStringLiteral("denied"), QStringLiteral("e2"), {cut}, {}},
        {QStringLiteral("r7"), d5, 16, 0, 60, QStringLiteral("blocked"), QStringLiteral("e1"), {}, {}},
        {QStringLiteral("r8"), d8, 12, 0, 30, QStringLiteral("confirmed"), QStringLiteral("e1"), {cut}, {}},
        // 23:30 UTC on 8 March is 00:30 on 9 March in Sarajevo: outside a period ending on the 8th.
        {QStringLiteral("r9"), QDate(2025, 3, 9), 0, 30, 30, QStringLiteral("done"), QStringLiteral("e1"), {cut}, {}},
        {QStringLiteral("r10"), d8, 13, 0, 30, QStringLiteral("done"), QStringLiteral("e2"), {cut}, {}},
    };
    Documents out;
    for (const Booking &b : bookings) {
        auto doc = reservationDoc(business, b);
        // One client with a record and an address comes three times; the others are walk-ins.
        if (b.id == QLatin1String("r1") || b.id == QLatin1String("r8") || b.id == QLatin1String("r9")) {
            doc.second.insert(QStringLiteral("clientId"), QStringLiteral("c_amela"));
            doc.second.insert(QStringLiteral("clientName"), QStringLiteral("Amela"));
            doc.second.insert(QStringLiteral("clientEmail"), QStringLiteral("amela@example.ba"));
        }
        out << doc;
    }
    // Pay: Amra 40 % on hair with her own 50 % on dyeing; Belma 30 % on hair and 35 % on nails,
    // kept in the older place (the employees list).
    out << QPair<QString, QVariantMap>{
        business + QStringLiteral("/payroll/list"),
        {{QStringLiteral("emps"),
          QVariantMap{{QStringLiteral("e1"),
                       QVariantMap{{QStringLiteral("p"), QVariantMap{{QStringLiteral("hair"), 40}}},
                                   {QStringLiteral("sp"), QVariantMap{{QStringLiteral("s_dye"), 50}}}}}}}}};
    out << QPair<QString, QVariantMap>{
        business + QStringLiteral("/employees/list"),
        {{QStringLiteral("emps"),
          QVariantMap{{QStringLiteral("e2"),
                       QVariantMap{{QStringLiteral("name"), QStringLiteral("Belma")},
                                   {QStringLiteral("payrollByCategory"),
                                    QVariantMap{{QStringLiteral("hair"), 30}, {QStringLiteral("nails"), 35}}}}}}}}};
    out << QPair<QString, QVariantMap>{
        business + QStringLiteral("/sales_history/2025-03-02"),
        {{QStringLiteral("sales"),
          QVariantMap{{QStringLiteral("sale1"), saleEntry(QStringLiteral("manual"), {}, QStringLiteral("i1"),
                                                          QStringLiteral("Šampon"), 2, 7.35)},
                      {QStringLiteral("sale2"), saleEntry(QStringLiteral("reservation"), QStringLiteral("r1"),
                                                          QStringLiteral("i2"), QStringLiteral("Gel"), 1, 4.2)},
                      {QStringLiteral("sale3"), saleEntry(QStringLiteral("manual"), {}, QStringLiteral("i1"),
                                                          QStringLiteral("Šampon"), 5, 7.35, false)}}}}};
    return out;
}

ReportSeed::Documents ReportSeed::clockChange(const QString &business) {
    const QDate day(2025, 3, 30);
    const QVariant cut = service(QStringLiteral("s_cut"), QStringLiteral("Šišanje"), QStringLiteral("hair"), 10);
    Documents out;
    out << reservationDoc(
        business, {QStringLiteral("c1"), day, 1, 30, 30, QStringLiteral("done"), QStringLiteral("e1"), {cut}, {}});
    out << reservationDoc(
        business, {QStringLiteral("c2"), day, 3, 30, 30, QStringLiteral("done"), QStringLiteral("e1"), {cut}, {}});
    out << reservationDoc(business, {QStringLiteral("c3"),
                                     QDate(2025, 3, 31),
                                     23,
                                     30,
                                     30,
                                     QStringLiteral("done"),
                                     QStringLiteral("e2"),
                                     {cut},
                                     {}});
    return out;
}

ReportSeed::Documents ReportSeed::busy(const QString &business, const QDate &start, int days, int reservations,
                                       int employees, int salesDays) {
    static const QStringList kStatuses{
        QStringLiteral("done"),      QStringLiteral("done"),      QStringLiteral("done"),    QStringLiteral("done"),
        QStringLiteral("confirmed"), QStringLiteral("cancelled"), QStringLiteral("no_show"), QStringLiteral("denied")};
    static const QStringList kReasons{QStringLiteral("Drugo"), QStringLiteral("Dupla rezervacija"),
                                      QStringLiteral("Neplanirano"), QString()};
    Documents out;
    quint32 state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) & 0xFFFF);
    };
    for (int i = 0; i < reservations; ++i) {
        const QDate day = start.addDays(qint64(i) * days / qMax(1, reservations));
        const int e = next() % qMax(1, employees);
        const QString status = kStatuses.at(next() % kStatuses.size());
        const QString category = next() % 2 ? QStringLiteral("hair") : QStringLiteral("nails");
        const QVariant s =
            service(QStringLiteral("s") + QString::number(next() % 12),
                    QStringLiteral("Usluga ") + QString::number(next() % 12), category, double(10 + next() % 90) + 0.5);
        Booking b{QStringLiteral("b%1").arg(i, 6, 10, QLatin1Char('0')),
                  day,
                  8 + next() % 11,
                  (next() % 4) * 15,
                  30 + (next() % 4) * 15,
                  status,
                  QStringLiteral("e%1").arg(e + 1),
                  {s},
                  status == QLatin1String("cancelled") ? kReasons.at(next() % kReasons.size()) : QString()};
        auto doc = reservationDoc(business, b);
        doc.second.insert(QStringLiteral("employeeName"), QStringLiteral("Radnik %1").arg(e + 1));
        out << doc;
    }
    for (int d = 0; d < salesDays && d < days; ++d) {
        const QDate day = start.addDays(qint64(d) * days / qMax(1, salesDays));
        QVariantMap sales;
        for (int k = 0; k < 3; ++k)
            sales.insert(QStringLiteral("sale%1").arg(k),
                         saleEntry(QStringLiteral("manual"), {}, QStringLiteral("i%1").arg(next() % 20),
                                   QStringLiteral("Artikal"), 1 + next() % 3, 5.25));
        out << QPair<QString, QVariantMap>{
            business + QStringLiteral("/sales_history/") + day.toString(QStringLiteral("yyyy-MM-dd")),
            {{QStringLiteral("sales"), sales}}};
    }
    return out;
}

}  // namespace testsupport
