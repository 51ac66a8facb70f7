#pragma once

#include "features/reports/report_type.h"
#include "shared/base/business_path.h"

#include <QtCore/QString>

namespace reports {

// What identifies one report request: the business, the kind and the days (both included).
struct ReportKey {
    base::BusinessPath business;
    ReportType type = ReportType::overview;
    QString startYmd;  // "yyyy-MM-dd"
    QString endYmd;

    bool operator==(const ReportKey &) const = default;
};

}  // namespace reports
