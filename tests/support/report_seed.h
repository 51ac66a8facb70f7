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

    // A small week, 2 to 8 March 2025 (Europe/Sarajevo), with every status, reason and money
    // form the sections tell apart: two employees, cents that float sums get wrong, a block, a
    // reservation at 23:30 UTC of 8 March (9 March locally), a counter sale and a sale on a
    // reservation.
    static Documents smallWeek(const QString &businessPath = kBusiness);
    // The days across the spring clock change (29 March to 1 April 2025): one reservation at
    // 01:30 and one at 03:30 local time on 30 March.
    static Documents clockChange(const QString &businessPath = kBusiness);

    // A busy salon: `reservations` spread over `days` days from `start`, `employees`
    // employees, sales on `salesDays` of the days. The same arguments give the same documents.
    static Documents busy(const QString &businessPath, const QDate &start, int days, int reservations, int employees,
                          int salesDays);
};

}  // namespace testsupport
