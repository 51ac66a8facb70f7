#pragma once

// The sheet in which the owner chooses which employees a reservation view shows. It stores
// nothing: the caller keeps and saves the choice.

#include "features/calendar/day/timeline/employees_filter_choice.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace l10n {
class AppLocalizations;
}

namespace calendar {

// The caller's reload of what the sheet shows; the sheet waits for it.
using EmployeesFilterRefresh = std::function<QCoro::Task<>()>;

// The chosen set after "Primijeni"; none after "Nazad" or any other dismissal, and at once,
// without a sheet, for an empty employees map. With `onRefresh` the sheet offers a refresh
// button that runs it, one run at a time.
QCoro::Task<std::optional<QSet<QString>>> showEmployeesFilterSheet(QWidget *context, const l10n::AppLocalizations &l10n,
                                                                   QHash<QString, EmployeeMini> employees,
                                                                   QSet<QString> selected,
                                                                   EmployeesFilterRefresh onRefresh = {});

namespace detail {

class CountPill;
class EmployeeTile;
class GhostIconButton;

class EmployeesFilterSheet : public QFrame {
    Q_OBJECT
public:
    EmployeesFilterSheet(const QHash<QString, EmployeeMini> &employees, const QSet<QString> &selected,
                         const l10n::AppLocalizations &l10n, EmployeesFilterRefresh onRefresh = {},
                         QWidget *parent = nullptr);
    const EmployeesFilterChoice &choice() const { return m_choice; }
    // Null without `onRefresh`.
    GhostIconButton *refreshButton() const { return m_refresh; }
    QList<EmployeeTile *> tiles() const { return m_tiles; }

private:
    QHBoxLayout *buildHeader(const l10n::AppLocalizations &l10n, bool serbian);
    QHBoxLayout *buildPills();
    QScrollArea *buildList();
    QHBoxLayout *buildButtons();
    void refresh();
    QCoro::Task<> runRefresh();

    EmployeesFilterChoice m_choice;
    bool m_english;
    QString m_localeTag;
    EmployeesFilterRefresh m_onRefresh;
    GhostIconButton *m_refresh = nullptr;
    CountPill *m_count;
    QList<EmployeeTile *> m_tiles;
};

}  // namespace detail
}  // namespace calendar
