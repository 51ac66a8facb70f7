#pragma once

// The sheet in which the owner chooses which employees a reservation view shows. It stores
// nothing: the caller keeps and saves the choice.

#include "features/calendar/slots/widgets/timeline/employees_filter_choice.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace l10n {
class AppLocalizations;
}

namespace calendar {

// The chosen set after "Primijeni"; none after "Nazad" or any other dismissal, and at once,
// without a sheet, for an empty employees map.
QCoro::Task<std::optional<QSet<QString>>> showEmployeesFilterSheet(QWidget *context, const l10n::AppLocalizations &l10n,
                                                                   QHash<QString, EmployeeMini> employees,
                                                                   QSet<QString> selected);

namespace detail {

class EmployeesFilterSheet : public QFrame {
    Q_OBJECT
public:
    EmployeesFilterSheet(const QHash<QString, EmployeeMini> &employees, const QSet<QString> &selected,
                         const l10n::AppLocalizations &l10n, QWidget *parent = nullptr);
    const EmployeesFilterChoice &choice() const { return m_choice; }

private:
    void refresh();

    EmployeesFilterChoice m_choice;
    bool m_english;
    QString m_localeTag;
    QLabel *m_count;
    QVBoxLayout *m_list;
};

}  // namespace detail
}  // namespace calendar
