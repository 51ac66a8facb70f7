/*
 * Runs one report call at a time from start to finish: it builds the request, awaits the cloud
 * function, logs the shape of the answer and hands it back. Listeners are told through the change
 * signal and read lastFailure for the outcome, so that text is set before each signal goes out.
 * The arguments are taken by value because the coroutine outlives the caller's statement.
 */
#include "features/reports/reports_controller.h"

#include "core/firebase/callable_fallback.h"
#include "shared/base/app_error.h"

#include <QtCore/QDebug>

#include <exception>

namespace reports {

namespace {

// Logs key names, section names, a type and a count, not the report's figures.
void logResponse(const QVariantMap &response) {
    qDebug().noquote() << QStringLiteral("[REPORTS] RESP keys => ") + response.keys().join(QStringLiteral(", "));
    qDebug().noquote() << QStringLiteral("[REPORTS] RESP sections => ") +
                              response.value(QStringLiteral("sections")).toStringList().join(QStringLiteral(", "));
    const QVariant employees = response.value(QStringLiteral("employees"));
    qDebug().noquote() << QStringLiteral("[REPORTS] HAS employees key => ") +
                              (response.contains(QStringLiteral("employees")) ? QStringLiteral("true")
                                                                              : QStringLiteral("false"));
    // A missing key gives an invalid value, which stops here too, so toMap below has a real map to
    // read.
    if (employees.typeId() != QMetaType::QVariantMap) return;
    const QVariant inner = employees.toMap().value(QStringLiteral("employees"));
    qDebug().noquote() << QStringLiteral("[REPORTS] employees list type => ") +
                              QString::fromLatin1(inner.isValid() ? inner.typeName() : "null");
    if (inner.typeId() == QMetaType::QVariantList)
        qDebug().noquote() << QStringLiteral("[REPORTS] employees length => ") + QString::number(inner.toList().size());
}

}  // namespace

QCoro::Task<ReportsResponse> ReportsController::runReport(ReportKey key, QStringList sections,
                                                          std::optional<QStringList> selectedMonths,
                                                          std::optional<QVariantMap> moneyFilter) {
    // Cleared before the first signal, so listeners do not see the previous run's error while this
    // one goes.
    m_lastFailure.clear();
    notifyListeners();
    const QVariantMap request = ReportsRequest::build(key, sections, selectedMonths, moneyFilter);
    qDebug().noquote() << QStringLiteral(
                              "[REPORTS] CALL %1 => cityCollection=%2 businessId=%3 start=%4 end=%5 "
                              "tz=%6 sections=[%7]")
                              .arg(kFunctionName, key.business.cityCollection(), key.business.businessId(),
                                   key.startYmd, key.endYmd, ReportsRequest::kTimeZone,
                                   sections.join(QStringLiteral(", ")));
    QVariantMap result;
    try {
        QString name = kFunctionName;
        result = co_await core::CallableFallback::call(std::move(name), request);
    } catch (const std::exception &e) {
        m_lastFailure = base::AppError::textOf(e);
        qDebug().noquote() << QStringLiteral("[REPORTS] runReport error => ") + m_lastFailure;
        // The failure path sends its own closing signal, because the throw below skips the one at
        // the end.
        notifyListeners();
        // Rethrows the same exception, so the caller can still tell its type; lastFailure keeps
        // only the text.
        throw;
    }
    // The callable's top-level keys are texts already; the copy is the caller's own.
    ReportsResponse response = result;
    logResponse(response);
    notifyListeners();
    co_return response;
}

}  // namespace reports
