#pragma once

#include "features/reports/reports_home_rules.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace core {
class AppContext;
}  // namespace core

namespace reports {

// Where the user picks the report period (range picker or a quick preset) and opens a report.
// Which reports are offered follows the store's role and pay switch; the period is kept while
// the page lives.
class ReportsHomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesktopBreakpoint = 1100;

    ReportsHomePage(core::AppContext &context, base::BusinessPath business, QWidget *parent = nullptr);

    const base::BusinessPath &business() const { return m_business; }
    const std::optional<ReportRange> &selectedRange() const { return m_range; }
    bool isDesktopLayout() const { return m_desktop; }

    void openReport(ReportType type);
    void applyDesktopPreset(int days);
    QCoro::Task<> pickRange();
    QCoro::Task<> openMoneyFilterSettings();
    void openVacationReport();
    QString vacationReportSubtitle() const;

    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QDate today() const;
    bool requireRangeOrWarn();
    QWidget *buildDesktop();
    QWidget *buildNarrow();
    QWidget *rangeCard();
    QWidget *presetChip(int days, bool fullWidth);
    QWidget *reportCard(const ReportMenuItem &item);
    QWidget *vacationCard();

    core::AppContext &m_context;
    base::BusinessPath m_business;
    std::optional<ReportRange> m_range;
    bool m_desktop = true;
    QToolButton *m_settings;
    QVBoxLayout *m_bodyLayout;
    QWidget *m_content = nullptr;
};

namespace detail {

// A tappable card of the home page.
class ReportsHomeTile : public QFrame {
    Q_OBJECT
public:
    explicit ReportsHomeTile(QWidget *parent = nullptr);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

}  // namespace detail

}  // namespace reports
