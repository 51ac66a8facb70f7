#pragma once

#include "features/reports/report_key.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace core {
class AppContext;
}  // namespace core

namespace reports {

// The loading page of a report: checks that the session may see it, asks the report function
// and hands over to the details page (which takes its place on the stack), or closes itself
// with a snack bar when the call fails. A late answer after the page was closed is dropped.
class ReportsRunnerPage : public QWidget {
    Q_OBJECT
public:
    ReportsRunnerPage(core::AppContext &context, ReportKey key, std::optional<QStringList> sections = std::nullopt,
                      std::optional<QStringList> selectedMonths = std::nullopt, QWidget *parent = nullptr);

    const ReportKey &key() const { return m_key; }

private:
    QCoro::Task<> run();
    void close();

    core::AppContext &m_context;
    ReportKey m_key;
    std::optional<QStringList> m_sections;
    std::optional<QStringList> m_selectedMonths;
};

}  // namespace reports
