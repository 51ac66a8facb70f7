#pragma once

// Deterministic report data: the documents of one salon's period, the same on every run, for the
// report function's golden answers, the report screens and the report benchmark.

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace testsupport {

class ReportSeed {
public:
    using Documents = QList<QPair<QString, QVariantMap>>;

    static inline const QString kBusiness = QStringLiteral("business_sarajevo/salon_r");
    static inline const QString kGoldenBusiness = QStringLiteral("business_sarajevo/salon_g");

    // A small week, 2 to 8 March 2025 (Europe/Sarajevo), with every status, reason and money
    // form the sections tell apart: two employees, cents that float sums get wrong, a block, a
    // reservation at 23:30 UTC of 8 March (9 March locally), a counter sale and a sale on a
    // reservation.
    static Documents smallWeek(const QString &businessPath = kBusiness);
    // The accountant's check, 28 March to 1 April 2025 (Europe/Sarajevo): 24 reservations of
    // three employees in every status (and a block), services with and without a category,
    // reservation totals beside their services' prices (extras, a rounding, a text "52,49", a
    // reservation without services), evenings at 23:30 on both edges of the period and the nights
    // around it, the clock change on 30 March, a guest, two clients with records, pay percents by
    // category, for "other" and by service, and the warehouse's sales (one on a reservation, one
    // rolled back, one the day before). The figures each section must give are worked out by
    // hand in the report function's tests.
    static Documents golden(const QString &businessPath = kGoldenBusiness);
    // The days across the spring clock change (29 March to 1 April 2025): one reservation at
    // 01:30 and one at 03:30 local time on 30 March.
    static Documents clockChange(const QString &businessPath = kBusiness);

    // A busy salon: `reservations` spread over `days` days from `start`, `employees`
    // employees, sales on `salesDays` of the days. The same arguments give the same documents.
    // Reservation ids begin with `idPrefix`, so that several periods can be seeded side by side.
    static Documents busy(const QString &businessPath, const QDate &start, int days, int reservations, int employees,
                          int salesDays, const QString &idPrefix = QStringLiteral("b"));
};

}  // namespace testsupport
