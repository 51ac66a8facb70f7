#pragma once

#include "features/reports/report_range_picker_state.h"

#include <QtWidgets/QFrame>

#include <qcoro/qcorotask.h>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace reports::detail {

// A one-month calendar on which the user taps a start and an end day. Closes with the range
// (a ReportRange in the value) or with nothing.
class ReportsRangePickerSheet : public QFrame {
    Q_OBJECT
public:
    ReportsRangePickerSheet(const std::optional<ReportRange> &initial, const QDate &today, bool english,
                            QWidget *parent = nullptr);

    const ReportRangePickerState &state() const { return m_state; }
    // The cell of a day of the visible month ("rangeDay_<d>").
    QPushButton *dayCell(int day) const;

    // Opens the sheet over `context`; the chosen range or none.
    static QCoro::Task<std::optional<ReportRange>> pick(QWidget *context, std::optional<ReportRange> initial,
                                                        QDate today, bool english);

private:
    void refresh();

    ReportRangePickerState m_state;
    QDate m_today;
    bool m_english;
    QLabel *m_status;
    QLabel *m_month;
    QGridLayout *m_grid;
    QPushButton *m_confirm;
};

}  // namespace reports::detail

Q_DECLARE_METATYPE(reports::ReportRange)
