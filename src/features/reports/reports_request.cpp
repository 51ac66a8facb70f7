/*
 * Turns a report key and its options into the map of named values for a report request.
 */
#include "features/reports/reports_request.h"

namespace reports {

QVariantMap ReportsRequest::build(const ReportKey &key, const QStringList &sections,
                                  const std::optional<QStringList> &selectedMonths,
                                  const std::optional<QVariantMap> &moneyFilter) {
    QVariantMap request{{QStringLiteral("cityCollection"), key.business.cityCollection()},
                        {QStringLiteral("businessId"), key.business.businessId()},
                        {QStringLiteral("startDate"), key.startYmd},
                        {QStringLiteral("endDate"), key.endYmd},
                        {QStringLiteral("tz"), kTimeZone},
                        {QStringLiteral("sections"), sections}};
    // An empty month list counts as none and leaves the key out, so `months` is never present but
    // empty.
    if (selectedMonths && !selectedMonths->isEmpty()) request.insert(QStringLiteral("months"), *selectedMonths);
    // Unlike the months, a filter that is set but empty is still sent.
    if (moneyFilter) request.insert(QStringLiteral("moneyFilter"), *moneyFilter);
    return request;
}

}  // namespace reports
