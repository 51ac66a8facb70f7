#pragma once

#include "features/reports/months_picker_state.h"

#include <QtCore/QHash>
#include <QtWidgets/QFrame>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace core {
class AppContext;
}  // namespace core

namespace reports {

// Months ticked year by year for the months report. "Pokreni" closes the sheet and opens the
// report runner with the exact list of months; the sheet itself returns nothing.
class MonthsPickerSheet : public QFrame {
    Q_OBJECT
public:
    MonthsPickerSheet(core::AppContext &context, base::BusinessPath business, const QDate &today,
                      QWidget *parent = nullptr);

    const detail::MonthsPickerState &state() const { return m_state; }

    // Shows the sheet over `from`; when the user runs the report, pushes the runner on the
    // navigator that holds `from`.
    static QCoro::Task<> open(core::AppContext &context, QWidget *from, base::BusinessPath business, QDate today);

signals:
    void runRequested(const reports::ReportKey &key, const QStringList &months);

private:
    void refresh();

    core::AppContext &m_context;
    base::BusinessPath m_business;
    bool m_english;
    detail::MonthsPickerState m_state;
    QLabel *m_year;
    QHash<int, QPushButton *> m_chips;
    QWidget *m_selectedBox;
    QPushButton *m_run;
};

}  // namespace reports

Q_DECLARE_METATYPE(reports::ReportKey)
