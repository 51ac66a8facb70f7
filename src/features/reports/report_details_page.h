#pragma once

#include "features/reports/report_key.h"
#include "features/reports/reports_request.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

class QStackedLayout;

namespace core {
class AppContext;
}  // namespace core

namespace reports {

// One report's answer in the view of its type, inside the desktop report frame. Shows it only
// while the session may see the key's business (checked again whenever the session or the
// controller notifies); the view is built once, the first time it is allowed.
class ReportDetailsPage : public QWidget {
    Q_OBJECT
public:
    ReportDetailsPage(core::AppContext &context, ReportKey key, ReportsResponse response, QWidget *parent = nullptr);

    const ReportKey &key() const { return m_key; }
    const ReportsResponse &response() const { return m_response; }
    // Whether the report shows (not the access text).
    bool showsReport() const;

    void refresh();

private:
    QWidget *buildReport();

    core::AppContext &m_context;
    ReportKey m_key;
    ReportsResponse m_response;
    QStackedLayout *m_stack;
    QWidget *m_denied;
    QWidget *m_report = nullptr;
};

namespace detail {

// The frame of a report on the desktop: a header bar with the title and the period chip, and
// below it the body in a bordered box that takes the remaining height; centred, at most 1520
// wide.
class DesktopReportShell : public QWidget {
    Q_OBJECT
public:
    DesktopReportShell(const QString &title, const QString &rangeText, QWidget *body, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }

private:
    QWidget *m_body;
};

}  // namespace detail

}  // namespace reports
