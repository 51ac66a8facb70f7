#pragma once

#include "features/reports/reports_request.h"
#include "platform/ui/change_notifier.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace reports {

// The one gateway to the report function. Every run asks the server (a refresh must show fresh
// figures); listeners hear of each run twice: when it starts and when it ends.
class ReportsController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    static inline const QString kFunctionName = QStringLiteral("reportsSlotsMegaCached");

    explicit ReportsController(QObject *parent = nullptr) : ChangeNotifier(parent) {}

    // The text of the last failed run; empty after a success and while a run goes.
    const QString &lastFailure() const { return m_lastFailure; }

    // The response, or the call's failure passed on unchanged.
    QCoro::Task<ReportsResponse> runReport(ReportKey key, QStringList sections,
                                           std::optional<QStringList> selectedMonths = std::nullopt,
                                           std::optional<QVariantMap> moneyFilter = std::nullopt);

private:
    QString m_lastFailure;
};

}  // namespace reports
