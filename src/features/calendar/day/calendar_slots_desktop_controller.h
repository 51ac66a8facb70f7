#pragma once

// The state of one business's desktop day calendar: the month and day shown, the employees and
// which of them get a lane, the live reservations as blocks with their raw documents, the side
// panel's tab, mode and selection, the timeline's view settings and the loading and error state.
// Every view of the calendar rebuilds when it notifies.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/common/reservation_block.h"
#include "features/calendar/day/calendar_slots_desktop_models.h"
#include "platform/ui/change_notifier.h"
#include "platform/ui/scroll_controller.h"
#include "shared/base/business_path.h"
#include "shared/reports/reservation_amount.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace platform {
class SettingsStore;
}
namespace settings {
struct CalendarViewSettings;
}

namespace calendar {

class EmployeesStore;
class OwnerReservationsRepo;
class SlotGlobalListener;

enum class DesktopSideTab { pending, confirmed };
enum class DesktopSideMode { list, details };

QString textForm(DesktopSideTab tab);
QString textForm(DesktopSideMode mode);

class CalendarSlotsDesktopController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    CalendarSlotsDesktopController(base::BusinessPath business, EmployeesStore &employeesStore,
                                   SlotGlobalListener &globalListener, OwnerReservationsRepo &repo,
                                   platform::SettingsStore &settings, QObject *parent = nullptr);
    ~CalendarSlotsDesktopController() override;

    // The local settings key of the employee filter of a business.
    static QString employeeFilterKey(const base::BusinessPath &business);
    QString employeeFilterKey() const { return employeeFilterKey(business); }

    // Completes after the first live update. A load of a disposed controller stops at its next
    // step: it registers and attaches nothing.
    QCoro::Task<> load();
    void toggleEmployee(const QString &employeeId);
    void selectAllEmployees();
    QList<EmployeeMini> visibleEmployees() const;
    // Fails with the repository's failure; the moved block arrives through the live update.
    QCoro::Task<> moveReservationSegment(ReservationBlock block, EmployeeMini employee);
    void backToList();
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // Day navigation and the side panel.
    void selectDay(const QDate &day);
    void goToToday();
    void selectMonth(const QDate &month);
    QList<QDate> visibleDays() const;
    bool hasReservationsForDay(const QDate &day) const;
    QList<ReservationBlock> reservationsForSelectedDay() const;
    void openReservation(const ReservationBlock &block);
    void scrollToReservation(const ReservationBlock &block);
    void applyCalendarViewSettings(const settings::CalendarViewSettings &settings);
    void toggleSideCollapsed();
    void setTab(DesktopSideTab tab);
    // The side panel's list: active blocks of the tab's status from today on, earliest first.
    QList<ReservationBlock> listForTab(DesktopSideTab tab) const;
    // The opened reservation with its live document ({} when the query holds none).
    std::optional<DesktopReservationDetails> selectedDetails() const;
    // Adds an employee to the filter without storing it (a focused reservation's lane).
    void addEmployeeToFilterUnsaved(const QString &employeeId);

    // The day's figures, over one block per reservation of the visible lanes, all in one pass.
    struct DayFigures {
        int total = 0, pending = 0, confirmed = 0, done = 0, noShow = 0;
        double expectedAmount = 0, doneAmount = 0, noShowAmount = 0;
    };
    DayFigures selectedDayFigures() const;
    int selectedDayTotalCount() const;
    int selectedDayPendingCount() const;
    int selectedDayConfirmedCount() const;
    int selectedDayDoneCount() const;
    int selectedDayNoShowCount() const;
    double selectedDayExpectedAmount() const;
    double selectedDayDoneAmount() const;
    double selectedDayNoShowAmount() const;

    // State, read by the views (changed only through the operations above).
    const base::BusinessPath business;
    platform::ScrollController timelineScrollController;
    platform::ScrollController dayStripScrollController;
    QDate focusedMonth;
    QDate stripMonth;
    QDate selectedDay;
    QList<EmployeeMini> employees;
    QList<ReservationBlock> reservations;
    QHash<QString, QVariantMap> reservationDataById;
    QSet<QString> selectedEmployeeIds;
    DesktopSideTab sideTab = DesktopSideTab::pending;
    DesktopSideMode sideMode = DesktopSideMode::list;
    std::optional<ReservationBlock> selectedReservation;
    bool loading = true;
    std::optional<QString> error;
    bool sideCollapsed = false;
    int visibleStartHour = 7;
    int visibleEndHour = 22;
    int snapMinutes = 15;
    double hourHeight = 72.0;
    int maxVisibleEmployees = 15;
    bool showCurrentTimeLine = true;
    bool employeesLoaded = false;
    bool listeningToGlobal = false;

private:
    void handleGlobalChanged();
    QCoro::Task<> loadEmployeesOnce();
    void loadEmployeePrefs();
    void saveEmployeePrefs();
    void reintersectFilter();
    // Indexes into `reservations` of the blocks that start on a day, in list order; rebuilt
    // when the list is replaced (every live update), so a day's lookups skip the other days.
    const QList<int> &blocksOfDay(const QDate &day) const;

    // The expected amount of a reservation's document, read again only when the document is
    // another one (a live update replaces just the documents that changed).
    double amountOf(const QString &docId) const;
    struct CachedAmount {
        QVariantMap data;
        double amount = 0;
    };
    mutable QHash<QString, CachedAmount> m_amounts;

    // The list indexed last, held so that its identity stays its own (a freed list's address
    // may come back with another list of the same size).
    mutable QList<ReservationBlock> m_indexedList;
    mutable bool m_indexed = false;
    mutable QHash<QDate, QList<int>> m_blocksByDay;
    // The figures of the last reading and what they were read from: notifications that leave
    // the day, the lanes and the live data alone read them again for free.
    struct FiguresMemo {
        DayFigures figures;
        QList<ReservationBlock> reservations;
        QHash<QString, QVariantMap> data;
        QDate day;
        QSet<QString> employeeIds;
    };
    mutable std::optional<FiguresMemo> m_figuresMemo;

    EmployeesStore *m_employeesStore;
    SlotGlobalListener *m_globalListener;
    OwnerReservationsRepo *m_repo;
    platform::SettingsStore *m_settings;
    QMetaObject::Connection m_globalConnection;
    std::optional<QString> m_employeesFailure;
    bool m_disposed = false;
};

// Amounts as the toolbar shows them: "45 KM", "45.50 KM".
QString formatAmountKm(double amount);

namespace detail {

// The employee order: ascending sort order, then lower-cased names as plain text.
bool employeeOrderLess(const EmployeeMini &a, const EmployeeMini &b);
// A status trimmed and lower-cased, "no-show" read as "no_show".
QString normalizedStatus(const QString &status);
bool countsInDaySummary(const QString &normalizedStatus);
// The amount rule is the reports' (one rule for the day summary and the report function).
using reporting::asDouble;
using reporting::reservationAmount;

// How the expected-amount bar is cut for a width.
struct SegmentedBarLayout {
    int count = 0;
    double gap = 0;
    double segmentWidth = 0;
    int green = 0;
    int red = 0;
};
SegmentedBarLayout segmentedExpectedBarLayout(double width, double expected, double done, double noShow);
// The width of the expected-amount card for the toolbar's width.
double expectedKpiCardWidth(double available);

}  // namespace detail

}  // namespace calendar
