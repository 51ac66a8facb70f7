#pragma once

// The sheet in which the owner hands parts of a reservation's price to other employees; it
// returns the whole edited list, the caller stores it.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/details/reservation_work_allocation.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace calendar {

// The list on "Sačuvaj" (also unchanged or empty); none when the sheet is left otherwise.
QCoro::Task<std::optional<QList<ReservationWorkAllocation>>> showWorkAllocationSheet(QWidget *context,
                                                                                     QList<EmployeeMini> employees,
                                                                                     QString primaryEmployeeId,
                                                                                     QVariantMap reservation);

namespace detail {

class AddAllocationDialog : public QWidget {
    Q_OBJECT
public:
    AddAllocationDialog(QList<EmployeeMini> employees, QList<AllocationTarget> targets,
                        QList<ReservationWorkAllocation> current, QWidget *parent = nullptr);
    void submit();

private:
    void applySuggestion();
    void refreshHelp();
    double remaining() const;

    QList<EmployeeMini> m_employees;
    QList<AllocationTarget> m_targets;
    QList<ReservationWorkAllocation> m_current;
    QComboBox *m_employee;
    QComboBox *m_target;
    QLineEdit *m_amount;
    QLabel *m_help;
    QLabel *m_error;
};

class WorkAllocationSheet : public QWidget {
    Q_OBJECT
public:
    WorkAllocationSheet(QList<EmployeeMini> employees, QVariantMap reservation,
                        QList<ReservationWorkAllocation> initial, QWidget *parent = nullptr);
    const QList<ReservationWorkAllocation> &allocations() const { return m_allocations; }
    QCoro::Task<> add();

private:
    void refresh();

    QList<EmployeeMini> m_employees;
    QVariantMap m_reservation;
    QList<AllocationTarget> m_targets;
    QList<ReservationWorkAllocation> m_allocations;
    QVBoxLayout *m_rows;
    QLabel *m_total;
};

}  // namespace detail

}  // namespace calendar
