#pragma once

#include "features/reports/report_key.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

// The argument map of the report function; the zone is fixed, whatever the computer's.
class ReportsRequest {
public:
    static inline const QString kTimeZone = QStringLiteral("Europe/Sarajevo");

    // "months" only when `selectedMonths` holds some; "moneyFilter" only when given; the
    // sections exactly as the caller gave them.
    static QVariantMap build(const ReportKey &key, const QStringList &sections,
                             const std::optional<QStringList> &selectedMonths = std::nullopt,
                             const std::optional<QVariantMap> &moneyFilter = std::nullopt);
};

// The function's result: one entry per requested section under its response key.
using ReportsResponse = QVariantMap;

}  // namespace reports
