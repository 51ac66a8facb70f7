#pragma once

#include "features/reports/report_type.h"

#include <QtCore/QString>

namespace reports {

// What identifies one report request: the business, the kind and the days (both included).
struct ReportKey {
    QString cityCollection;  // "business_<citySlug>"
    QString businessId;
    ReportType type = ReportType::overview;
    QString startYmd;  // "yyyy-MM-dd"
    QString endYmd;

    bool operator==(const ReportKey &) const = default;
};

}  // namespace reports
