/*
 * Keeps the state of one business's day calendar and derives what its views show from it. Loading
 * runs in a fixed order: stored employee filter, employees, then the shared live listener, whose
 * every change is copied over by handleGlobalChanged. The operations the views call change the
 * fields and mostly notify at once, while the const queries compute lanes, day lists and figures
 * on demand. Those queries cache by the identity of the shared Qt containers, so replacing a
 * container is what makes a cached result stale. The free functions at the end hold the ordering,
 * status and layout rules, which need no controller.
 */
#include "features/calendar/day/calendar_slots_desktop_controller.h"

#include "core/utils/calendar_date_math.h"
#include "features/calendar/common/employees_store.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/settings/calendar_view_settings_manager.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/settings_store.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace calendar {

namespace {

// Two dates of one month give the same value, so months can be compared with ==, as selectMonth
// does.
QDate firstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }

}  // namespace

QString textForm(DesktopSideTab tab) {
    return tab == DesktopSideTab::pending ? QStringLiteral("DesktopSideTab.pending")
                                          : QStringLiteral("DesktopSideTab.confirmed");
}

QString textForm(DesktopSideMode mode) {
    return mode == DesktopSideMode::list ? QStringLiteral("DesktopSideMode.list")
                                         : QStringLiteral("DesktopSideMode.details");
}

// The stores, the listener and the repository are borrowed: they are kept as plain pointers and
// not deleted here, so they must outlive the controller. The month and day start at today, which
// gives the day strip a month to work from before load() has run.
CalendarSlotsDesktopController::CalendarSlotsDesktopController(base::BusinessPath businessPath,
                                                               EmployeesStore &employeesStore,
                                                               SlotGlobalListener &globalListener,
                                                               OwnerReservationsRepo &repo,
                                                               platform::SettingsStore &settings, QObject *parent)
    : ChangeNotifier(parent),
      business(std::move(businessPath)),
      m_employeesStore(&employeesStore),
      m_globalListener(&globalListener),
      m_repo(&repo),
      m_settings(&settings) {
    const QDate today = platform::Clock::now().date();
    focusedMonth = firstOfMonth(today);
    stripMonth = focusedMonth;
    selectedDay = today;
}

CalendarSlotsDesktopController::~CalendarSlotsDesktopController() {
    if (!m_disposed) dispose();
}

// City collection and business id are both part of the key, so each business keeps its own filter.
// A change to this format would leave the filters already stored under the old keys unread.
QString CalendarSlotsDesktopController::employeeFilterKey(const base::BusinessPath &business) {
    return QStringLiteral("desktop_calendar_employees|") + business.cityCollection() + QLatin1Char('|') +
           business.businessId();
}

QCoro::Task<> CalendarSlotsDesktopController::load() {
    // The controller can be destroyed while the coroutine is suspended. After an await the guard
    // has to be tested before any member, m_disposed included, is read.
    QPointer<CalendarSlotsDesktopController> self(this);
    loading = true;
    error.reset();
    notifyListeners();
    // Must come before the employees are read: loadEmployeesOnce checks these stored ids against
    // the list it gets and drops the ones that no longer exist.
    loadEmployeePrefs();
    co_await loadEmployeesOnce();
    // The screen may have changed business or closed while the employees were read.
    if (!self || m_disposed) co_return;
    // A second load() keeps the first connection; connecting again would run the handler twice for
    // each change.
    if (!listeningToGlobal) {
        m_globalConnection = connect(m_globalListener, &platform::ChangeNotifier::changed, this,
                                     &CalendarSlotsDesktopController::handleGlobalChanged);
        listeningToGlobal = true;
    }
    // The connection is made before attaching, so a change sent during the attach is not missed.
    // The direct call afterwards takes over whatever the listener already holds, without waiting
    // for a further notification.
    m_globalListener->attach(business, platform::Clock::now());
    handleGlobalChanged();
}

QCoro::Task<> CalendarSlotsDesktopController::loadEmployeesOnce() {
    if (employeesLoaded) co_return;
    QPointer<CalendarSlotsDesktopController> self(this);
    QCoro::Task<std::optional<QString>> read = platform::failureOf(m_employeesStore->ensureLoaded(business, false));
    std::optional<QString> failure = co_await std::move(read);
    if (!self || m_disposed) co_return;
    // The store keeps the failure of the read it started to itself (its starter sees none):
    // read it there, or a refused read would look like a business without employees.
    if (!failure && m_employeesStore->error()) failure = *m_employeesStore->error();
    // employeesLoaded stays false on this path, so a later load() reads the employees again.
    if (failure) {
        m_employeesFailure = failure;
        error = *failure;
        notifyListeners();
        co_return;
    }
    QList<EmployeeMini> list = m_employeesStore->data().values();
    // Employees equal in sort order and name keep the order the store gave them.
    std::stable_sort(list.begin(), list.end(), detail::employeeOrderLess);
    employees = list;
    employeesLoaded = true;
    reintersectFilter();
    notifyListeners();
}

void CalendarSlotsDesktopController::loadEmployeePrefs() {
    const QStringList stored = m_settings->getStringList(employeeFilterKey()).value_or(QStringList());
    selectedEmployeeIds = QSet<QString>(stored.cbegin(), stored.cend());
}

void CalendarSlotsDesktopController::saveEmployeePrefs() {
    QStringList ids(selectedEmployeeIds.cbegin(), selectedEmployeeIds.cend());
    // A QSet has no fixed order; sorting makes the same selection always store the same list.
    std::sort(ids.begin(), ids.end());
    m_settings->setStringList(employeeFilterKey(), ids);
}

// An empty filter means "everyone", so a first visit shows all the lanes. Otherwise ids without an
// employee are dropped, and if none is left the filter falls back to all: stored {a, b} with
// employees {b, c} gives {b}, with employees {c, d} it gives {c, d}. The result is not stored from
// here.
void CalendarSlotsDesktopController::reintersectFilter() {
    QSet<QString> all;
    for (const EmployeeMini &e : employees) all.insert(e.id);
    if (selectedEmployeeIds.isEmpty()) {
        selectedEmployeeIds = all;
        return;
    }
    selectedEmployeeIds.intersect(all);
    if (selectedEmployeeIds.isEmpty() && !employees.isEmpty()) selectedEmployeeIds = all;
}

void CalendarSlotsDesktopController::handleGlobalChanged() {
    if (m_disposed) return;
    const SlotGlobalListener &l = *m_globalListener;
    // The listener is shared and may be serving another business; its blocks must not be copied
    // into this calendar.
    if (!l.serves(business)) return;
    reservations = l.blocks();
    reservationDataById = l.activeDataById();
    reintersectFilter();
    // The selection is a copy of a block, so it is looked up again by document id after each
    // update. A reservation with several segments has several blocks under one id, and the one
    // that starts first is taken. When none is left the selection is cleared and the details view
    // gives way to the list, as it would have nothing to show.
    if (selectedReservation) {
        std::optional<ReservationBlock> earliest;
        for (const ReservationBlock &b : reservations) {
            if (b.docId != selectedReservation->docId) continue;
            if (!earliest || b.start < earliest->start) earliest = b;
        }
        if (earliest) {
            selectedReservation = earliest;
        } else {
            selectedReservation.reset();
            if (sideMode == DesktopSideMode::details) sideMode = DesktopSideMode::list;
        }
    }
    // Employees that could not be read stay the calendar's error (the lanes cannot be shown), and
    // the spinner ends with it.
    loading = employeesLoaded ? l.loading() : !m_employeesFailure.has_value();
    if (m_employeesFailure) error = m_employeesFailure;
    else if (l.error()) error = l.error()->message();
    else error.reset();
    notifyListeners();
}

void CalendarSlotsDesktopController::toggleEmployee(const QString &employeeId) {
    if (selectedEmployeeIds.contains(employeeId)) {
        // The last lane cannot be switched off: an empty filter is read as "all employees" by
        // reintersectFilter, so removing it would bring every lane back.
        if (selectedEmployeeIds.size() == 1) return;
        selectedEmployeeIds.remove(employeeId);
    } else {
        selectedEmployeeIds.insert(employeeId);
    }
    saveEmployeePrefs();
    notifyListeners();
}

void CalendarSlotsDesktopController::selectAllEmployees() {
    selectedEmployeeIds.clear();
    for (const EmployeeMini &e : employees) selectedEmployeeIds.insert(e.id);
    saveEmployeePrefs();
    notifyListeners();
}

// Sends no notification either; the new lane shows with the next one, such as the one from
// openReservation.
void CalendarSlotsDesktopController::addEmployeeToFilterUnsaved(const QString &employeeId) {
    selectedEmployeeIds.insert(employeeId);
}

QList<EmployeeMini> CalendarSlotsDesktopController::visibleEmployees() const {
    QList<EmployeeMini> out;
    for (const EmployeeMini &e : employees) {
        if (selectedEmployeeIds.contains(e.id)) out.append(e);
    }
    std::stable_sort(out.begin(), out.end(), detail::employeeOrderLess);
    return out;
}

// Block and employee are taken by value because a coroutine keeps its own copies of such
// parameters; references could dangle while the move is awaited.
QCoro::Task<> CalendarSlotsDesktopController::moveReservationSegment(ReservationBlock block, EmployeeMini employee) {
    OwnerReservationsRepo *repo = m_repo;
    QString docId = block.docId;
    QCoro::Task<> move =
        repo->moveReservationSegmentToEmployee(block, business, docId, employee.id, employee.displayName);
    co_await std::move(move);
}

void CalendarSlotsDesktopController::backToList() {
    sideMode = DesktopSideMode::list;
    notifyListeners();
}

void CalendarSlotsDesktopController::dispose() {
    if (m_disposed) return;
    // Set first, so that a load() still waiting stops when it resumes and a late change is
    // ignored. The flag also makes a second call harmless, including the one from the destructor.
    m_disposed = true;
    if (listeningToGlobal) {
        disconnect(m_globalConnection);
        listeningToGlobal = false;
    }
    timelineScrollController.dispose();
    dayStripScrollController.dispose();
}

// The strip's month is left alone, so picking a day does not shift the strip under the user;
// goToToday, selectMonth and openReservation do move it.
void CalendarSlotsDesktopController::selectDay(const QDate &day) {
    selectedDay = day;
    focusedMonth = firstOfMonth(day);
    notifyListeners();
}

void CalendarSlotsDesktopController::goToToday() {
    const QDate today = platform::Clock::now().date();
    focusedMonth = firstOfMonth(today);
    stripMonth = focusedMonth;
    selectedDay = today;
    notifyListeners();
}

void CalendarSlotsDesktopController::selectMonth(const QDate &month) {
    const QDate first = firstOfMonth(month);
    const QDate today = platform::Clock::now().date();
    focusedMonth = first;
    stripMonth = first;
    // The current month opens on today, any other month on its first day.
    selectedDay = first == firstOfMonth(today) ? today : first;
    notifyListeners();
}

QList<QDate> CalendarSlotsDesktopController::visibleDays() const {
    return core::calendarVisibleDayStrip(stripMonth, platform::Clock::now());
}

// Blocks are filed under the day they start, so one that runs past midnight is found only on its
// first day. The returned reference points into the index and holds until the next rebuild;
// callers use it at once and do not keep it.
const QList<int> &CalendarSlotsDesktopController::blocksOfDay(const QDate &day) const {
    // isSharedWith compares the storage, not the elements, so the check costs the same for any
    // length. Because m_indexedList shares that storage, even an in-place change of `reservations`
    // would detach it and lead to a rebuild.
    if (!m_indexed || !m_indexedList.isSharedWith(reservations)) {
        m_blocksByDay.clear();
        for (int i = 0; i < reservations.size(); ++i) m_blocksByDay[reservations.at(i).start.date()].append(i);
        m_indexedList = reservations;
        m_indexed = true;
    }
    // A shared empty list lets a day without blocks return a reference without adding an entry to
    // the index.
    static const QList<int> none;
    const auto it = m_blocksByDay.constFind(day);
    return it == m_blocksByDay.cend() ? none : it.value();
}

// A block of any status counts here, also one that the day summary leaves out.
bool CalendarSlotsDesktopController::hasReservationsForDay(const QDate &day) const {
    for (int i : blocksOfDay(day)) {
        if (selectedEmployeeIds.contains(reservations.at(i).employeeId)) return true;
    }
    return false;
}

QList<ReservationBlock> CalendarSlotsDesktopController::reservationsForSelectedDay() const {
    const QList<int> &day = blocksOfDay(selectedDay);
    QList<ReservationBlock> out;
    out.reserve(day.size());
    for (int i : day) {
        const ReservationBlock &b = reservations.at(i);
        if (selectedEmployeeIds.contains(b.employeeId)) out.append(b);
    }
    return out;
}

void CalendarSlotsDesktopController::openReservation(const ReservationBlock &block) {
    selectedReservation = block;
    selectedDay = block.start.date();
    focusedMonth = firstOfMonth(selectedDay);
    stripMonth = focusedMonth;
    sideCollapsed = false;
    sideMode = DesktopSideMode::details;
    notifyListeners();
    scrollToReservation(block);
}

// With a first visible hour of 7 and 72 per hour, a 9:30 start gives (570 - 420) / 60 * 72 = 180.
// A start before the first visible hour gives a negative target, which the clamp turns into 0.
// Without an attached view there is nothing to scroll.
void CalendarSlotsDesktopController::scrollToReservation(const ReservationBlock &block) {
    if (!timelineScrollController.hasClients()) return;
    const QTime t = block.start.time();
    const double target = (t.hour() * 60 + t.minute() - visibleStartHour * 60) / 60.0 * hourHeight;
    timelineScrollController.animateTo(std::clamp(target, 0.0, timelineScrollController.maxScrollExtent()), 260);
}

void CalendarSlotsDesktopController::applyCalendarViewSettings(const settings::CalendarViewSettings &s) {
    visibleStartHour = s.visibleStartHour;
    visibleEndHour = s.visibleEndHour;
    snapMinutes = s.snapMinutes;
    maxVisibleEmployees = s.maxVisibleEmployees;
    showCurrentTimeLine = s.showCurrentTimeLine;
    // 72 is the height of an hour at 100 percent, the same as the field's default; 150 percent
    // gives 108. No notification is sent from here.
    hourHeight = s.hourScalePercent / 100.0 * 72.0;
}

void CalendarSlotsDesktopController::toggleSideCollapsed() {
    sideCollapsed = !sideCollapsed;
    notifyListeners();
}

void CalendarSlotsDesktopController::setTab(DesktopSideTab tab) {
    sideTab = tab;
    sideMode = DesktopSideMode::list;
    notifyListeners();
}

QList<ReservationBlock> CalendarSlotsDesktopController::listForTab(DesktopSideTab tab) const {
    const QDate today = platform::Clock::now().date();
    const QString key = tab == DesktopSideTab::pending ? QStringLiteral("pending") : QStringLiteral("confirmed");
    QList<ReservationBlock> out;
    // Compares days, not times, so a block from earlier today stays listed. The employee filter
    // plays no part, and each segment of a reservation is a row of its own.
    for (const ReservationBlock &b : reservations)
        if (b.status.trimmed().toLower() == key && !(b.start.date() < today)) out.append(b);
    std::stable_sort(out.begin(), out.end(),
                     [](const ReservationBlock &a, const ReservationBlock &b) { return a.start < b.start; });
    return out;
}

std::optional<DesktopReservationDetails> CalendarSlotsDesktopController::selectedDetails() const {
    if (!selectedReservation) return std::nullopt;
    return DesktopReservationDetails(*selectedReservation, reservationDataById.value(selectedReservation->docId));
}

CalendarSlotsDesktopController::DayFigures CalendarSlotsDesktopController::selectedDayFigures() const {
    // The live containers are compared by identity, which is cheap. The day and the employee ids
    // are compared by value, since the filter is edited in place.
    if (m_figuresMemo && m_figuresMemo->reservations.isSharedWith(reservations) &&
        m_figuresMemo->data.isSharedWith(reservationDataById) && m_figuresMemo->day == selectedDay &&
        m_figuresMemo->employeeIds == selectedEmployeeIds)
        return m_figuresMemo->figures;
    DayFigures f;
    QSet<QString> seen;
    const QList<int> &day = blocksOfDay(selectedDay);
    seen.reserve(day.size());
    for (int i : day) {
        const ReservationBlock &b = reservations.at(i);
        // Hidden lanes are skipped before the reservation is marked as seen. A reservation with
        // one segment in a hidden lane and one in a visible lane is therefore still counted, once
        // and with its full amount.
        if (!selectedEmployeeIds.contains(b.employeeId)) continue;
        // One look-up: a reservation already counted leaves the set as it was.
        const qsizetype counted = seen.size();
        seen.insert(b.docId);
        if (seen.size() == counted) continue;
        const QString s = detail::normalizedStatus(b.status);
        if (!detail::countsInDaySummary(s)) continue;
        const double amount = amountOf(b.docId);
        ++f.total;
        f.expectedAmount += amount;
        if (s == QLatin1String("pending")) ++f.pending;
        else if (s == QLatin1String("confirmed")) ++f.confirmed;
        else if (s == QLatin1String("done")) ++f.done, f.doneAmount += amount;
        else ++f.noShow, f.noShowAmount += amount;
    }
    m_figuresMemo = FiguresMemo{f, reservations, reservationDataById, selectedDay, selectedEmployeeIds};
    return f;
}

double CalendarSlotsDesktopController::amountOf(const QString &docId) const {
    const auto it = reservationDataById.constFind(docId);
    if (it == reservationDataById.cend()) return 0;
    const auto cached = m_amounts.constFind(docId);
    // The same document object holds the same amount; a changed one is another object.
    if (cached != m_amounts.cend() && cached->data.isSharedWith(it.value())) return cached->amount;
    // Documents gone from the live data leave the cache with the next clearing.
    if (m_amounts.size() > 2 * reservationDataById.size() + 64) m_amounts.clear();
    const double amount = detail::reservationAmount(it.value());
    m_amounts.insert(docId, {it.value(), amount});
    return amount;
}

int CalendarSlotsDesktopController::selectedDayTotalCount() const { return selectedDayFigures().total; }
int CalendarSlotsDesktopController::selectedDayPendingCount() const { return selectedDayFigures().pending; }
int CalendarSlotsDesktopController::selectedDayConfirmedCount() const { return selectedDayFigures().confirmed; }
int CalendarSlotsDesktopController::selectedDayDoneCount() const { return selectedDayFigures().done; }
int CalendarSlotsDesktopController::selectedDayNoShowCount() const { return selectedDayFigures().noShow; }
double CalendarSlotsDesktopController::selectedDayExpectedAmount() const { return selectedDayFigures().expectedAmount; }
double CalendarSlotsDesktopController::selectedDayDoneAmount() const { return selectedDayFigures().doneAmount; }
double CalendarSlotsDesktopController::selectedDayNoShowAmount() const { return selectedDayFigures().noShowAmount; }

QString formatAmountKm(double amount) {
    // Below 9e15 a double still holds whole numbers exactly and the value fits a qint64. Larger or
    // non-finite amounts take the second form, where the cast is not needed.
    if (std::isfinite(amount) && std::floor(amount) == amount && std::fabs(amount) < 9e15)
        return QString::number(qint64(amount)) + QStringLiteral(" KM");
    return QString::number(amount, 'f', 2) + QStringLiteral(" KM");
}

namespace detail {

bool employeeOrderLess(const EmployeeMini &a, const EmployeeMini &b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.displayName.toLower() < b.displayName.toLower();
}

// " No-Show " becomes "no_show". Unknown statuses come back trimmed and lower-cased, and are left
// for the caller to judge.
QString normalizedStatus(const QString &status) {
    // Most statuses arrive normalised already: no copy for them.
    for (const char *known : {"pending", "confirmed", "done", "no_show"}) {
        if (status == QLatin1String(known)) return status;
    }
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("no-show") ? QStringLiteral("no_show") : s;
}

// Expects the form normalizedStatus returns. selectedDayFigures counts whatever passes here and is
// not pending, confirmed or done as a no-show, so a status added here needs its own branch there.
bool countsInDaySummary(const QString &s) {
    return s == QLatin1String("pending") || s == QLatin1String("confirmed") || s == QLatin1String("done") ||
           s == QLatin1String("no_show");
}

SegmentedBarLayout segmentedExpectedBarLayout(double width, double expected, double done, double noShow) {
    const double w = std::isfinite(width) ? width : 220.0;
    SegmentedBarLayout out;
    out.gap = w >= 300 ? 4 : 3;
    const double base = w >= 300 ? 10 : 8;
    // For n segments there are n - 1 gaps, hence the extra gap added to the width. At 220 this is
    // floor(223 / 11) = 20 segments, each (220 - 19 * 3) / 20 = 8.15 wide, so that they fill the
    // width.
    out.count = std::clamp(int(std::floor((w + out.gap) / (base + out.gap))), 10, 24);
    out.segmentWidth = (w - (out.count - 1) * out.gap) / out.count;
    // Without a positive expected amount there is no share to work out (and no division by zero):
    // the bar keeps its segments, none of them coloured.
    if (expected > 0) {
        int g = std::clamp(int(std::round(done / expected * out.count)), 0, out.count);
        int r = std::clamp(int(std::round(noShow / expected * out.count)), 0, out.count - g);
        // A small amount still shows as one segment. With 20 segments, 1 done and 999 no-show of
        // 1000 round to 0 and 20; green is raised to 1, and the step below takes the surplus one
        // from red, leaving 1 and 19.
        if (done > 0 && g == 0) g = 1;
        if (noShow > 0 && r == 0 && g < out.count) r = 1;
        const int k = g + r - out.count;
        if (k > 0) {
            if (r >= k) {
                r -= k;
            } else {
                g = std::max(0, g - (k - r));
                r = 0;
            }
        }
        out.green = g;
        out.red = r;
    }
    return out;
}

// The card is at least 160 wide but no wider than the toolbar: 1000 gives 190, 700 gives 692, and
// 150 gives 150, because the final limit wins over the minimum.
double expectedKpiCardWidth(double available) {
    double w = available >= 1200 ? 220 : available >= 980 ? 190 : available >= 760 ? 170 : available - 8;
    w = std::max(w, 160.0);
    return std::min(w, available);
}

}  // namespace detail

}  // namespace calendar
