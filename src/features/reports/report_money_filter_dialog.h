#pragma once

#include "features/reports/report_employee_filter_option.h"
#include "features/reports/report_money_filter.h"
#include "platform/ui/dialogs.h"

#include <QtCore/QHash>
#include <QtCore/QMetaType>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace reports {

// The owner's choice of which reservations count in the report money and which employees the
// reservation details cover. Works on copies of the initial selection; "Sačuvaj" closes with a
// new selection, every other way of closing gives none.
class ReportMoneyFilterDialog : public platform::DialogFrame {
    Q_OBJECT
public:
    ReportMoneyFilterDialog(const ReportMoneyFilterSelection &initial, QList<ReportEmployeeFilterOption> options,
                            QWidget *parent = nullptr);

    // What "Sačuvaj" would return now.
    ReportMoneyFilterSelection current() const;
    bool hasSelection() const;
    bool hasEmployeeSelection() const;

    static QCoro::Task<std::optional<ReportMoneyFilterSelection>> show(QWidget *context,
                                                                       ReportMoneyFilterSelection initial,
                                                                       QList<ReportEmployeeFilterOption> options);

private:
    void toggleAllCancellationReasons();
    void toggleAllEmployees();
    void refresh();

    bool m_done;
    bool m_noShow;
    QSet<QString> m_cancelledReasons;
    QSet<QString> m_excludedEmployeeIds;
    QList<ReportEmployeeFilterOption> m_options;

    QCheckBox *m_doneBox = nullptr;
    QCheckBox *m_noShowBox = nullptr;
    QCheckBox *m_allReasonsBox = nullptr;
    QHash<QString, QCheckBox *> m_reasonBoxes;
    QCheckBox *m_allEmployeesBox = nullptr;
    QHash<QString, QCheckBox *> m_employeeBoxes;
    QLabel *m_selectionError = nullptr;
    QLabel *m_employeeError = nullptr;
    QPushButton *m_save = nullptr;
};

}  // namespace reports

Q_DECLARE_METATYPE(reports::ReportMoneyFilterSelection)
