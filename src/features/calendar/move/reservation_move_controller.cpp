/*
 * Drives the move of one reservation to another time, from choosing employees to saving the new
 * term. load() fetches a planner for the reservation and the chosen day; the assignments and that
 * planner give the options, select() marks one by index and save() sends it. While a save runs,
 * the actions that change these choices do nothing. A failed save loads again, so the next choice
 * rests on fresh data. The remaining methods turn this state into texts for display.
 */
#include "features/calendar/move/reservation_move_controller.h"

#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/move/reservation_move_repo.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/resource_path.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace calendar {

namespace {

QString text(const QVariant &v) { return base::isNone(v) ? QString() : base::textForm(v); }

// The QPointer turns null when the store is deleted, so the getter then returns null instead of a
// dangling pointer. The reference lets the setter assign to the same static.
QPointer<docs::Firestore> &flowFirestore() {
    static QPointer<docs::Firestore> store;
    return store;
}

}  // namespace

void setReservationMoveFlowFirestore(docs::Firestore *firestore) { flowFirestore() = firestore; }

docs::Firestore *reservationMoveFlowFirestore() { return flowFirestore().data(); }

// The day starts as today by the platform clock. There is no planner until load() succeeds, and
// methods that need one return early or give a fallback.
ReservationMoveController::ReservationMoveController(docs::Firestore &firestore, QString businessPath,
                                                     QString reservationDocId, QObject *parent)
    : platform::ChangeNotifier(parent),
      m_firestore(&firestore),
      m_businessPath(std::move(businessPath)),
      m_reservationDocId(std::move(reservationDocId)),
      m_day(platform::Clock::now().date()) {}

std::optional<QString> ReservationMoveController::assignmentFor(const QString &currentId) const {
    for (const auto &[from, to] : m_assignments)
        if (from == currentId) return to;
    return std::nullopt;
}

// Points into m_options, so the result is valid only until the list is next rebuilt; save() copies
// what it needs before waiting.
const booking::ReservationMovePlan *ReservationMoveController::selected() const {
    return m_selected >= 0 && m_selected < m_options.size() ? &m_options[m_selected] : nullptr;
}

// An empty employee list is refused explicitly, because the loop alone would accept it.
bool ReservationMoveController::canContinue() const {
    if (!m_planner) return false;
    const QStringList ids = m_planner->employeeIds();
    if (ids.isEmpty()) return false;
    for (const QString &id : ids)
        if (!assignmentFor(id)) return false;
    return true;
}

booking::MoveAssignments ReservationMoveController::assignmentMap() const {
    booking::MoveAssignments out;
    for (const auto &[from, to] : m_assignments) out.insert(from, to);
    return out;
}

// Needs a planner, which load() sets just before calling. An employee no longer eligible for their
// own part gets no entry, so canContinue() stays false until setAssignment() fills the gap.
void ReservationMoveController::setDefaults() {
    // Everyone keeps their part when they still may take it.
    m_assignments.clear();
    for (const QString &id : m_planner->employeeIds()) {
        for (const booking::Employee &e : m_planner->eligibleEmployees(id)) {
            if (e.id == id) {
                m_assignments.append({id, id});
                break;
            }
        }
    }
}

void ReservationMoveController::rebuildOptions() {
    // The selection is an index into the old list and would point at a different term in the new
    // one, so it goes first. If the planner throws, the list stays empty and the error is kept for
    // display.
    m_selected = -1;
    m_options.clear();
    if (!m_planner) return;
    try {
        m_options = m_planner->options(assignmentMap(), m_day, platform::Clock::now());
    } catch (const std::exception &e) {
        m_error = message(e);
    }
}

QCoro::Task<> ReservationMoveController::load() {
    QPointer<ReservationMoveController> self(this);
    // Each load takes the next number. If a load for one day holds 1 and a second day starts 2,
    // the first finds 2 on resuming and drops its result, whichever answer arrives first.
    const int generation = ++m_loadGeneration;
    m_loading = true;
    m_error.reset();
    m_selected = -1;
    notifyListeners();

    std::optional<QString> failure;
    std::optional<booking::ReservationMovePlanner> loaded;
    try {
        // Only a path of exactly one business and one document of it is read.
        if (!base::BusinessPath::parse(m_businessPath).isValid())
            throw base::AppError::stateError(QStringLiteral("Neispravna putanja salona."));
        if (!docs::ResourcePath::isSafePathSegment(m_reservationDocId))
            throw base::AppError::stateError(QString::fromUtf8("Rezervacija više ne postoji."));
        const ReservationMoveRepo repo(*m_firestore);
        // Locals live in the coroutine frame, so the arguments remain valid even if the controller
        // is destroyed during the read.
        const QString path = m_businessPath;
        const QString docId = m_reservationDocId;
        const QDate day = m_day;
        booking::ReservationMovePlanner planner = co_await repo.load(path, day, docId);
        loaded.emplace(std::move(planner));
    } catch (const std::exception &e) {
        failure = message(e);
    }
    // Has to precede any use of a member: the controller may be gone, or a newer load may own the
    // state. In the latter case m_loading stays set for that load to clear.
    if (!self || generation != m_loadGeneration) co_return;

    try {
        // Rethrown as a state error so that message() below passes the text on unchanged. A
        // failure or an inactive status leaves the earlier planner and assignments in place.
        if (failure) throw base::AppError::stateError(*failure);
        const QVariant status = loaded->reservation().value(QStringLiteral("status"));
        if (!base::isText(status) ||
            (status.toString() != QLatin1String("pending") && status.toString() != QLatin1String("confirmed")))
            throw base::AppError::stateError(QString::fromUtf8("Ova rezervacija više nije aktivna."));

        // Copied before m_planner is overwritten, since the versions of both are compared below.
        const std::optional<booking::ReservationMovePlanner> previous = m_planner;
        m_planner = loaded;
        if (!previous) {
            setDefaults();
        } else if (booking::reservationMoveVersion(previous->reservation()) !=
                   booking::reservationMoveVersion(m_planner->reservation())) {
            // A changed reservation makes the earlier confirmation and assignments meaningless, so
            // the flow returns to the employee step. With an unchanged version, as after merely
            // picking another day, the choices are kept.
            m_employeesConfirmed = false;
            setDefaults();
            m_error =
                QString::fromUtf8("Rezervacija je izmijenjena. Provjerite novi raspored i ponovo izaberite termin.");
        }
        // A choice the new data no longer allows is dropped.
        for (const QString &id : m_planner->employeeIds()) {
            const std::optional<QString> chosen = assignmentFor(id);
            if (!chosen) continue;
            bool allowed = false;
            for (const booking::Employee &e : m_planner->eligibleEmployees(id)) allowed = allowed || e.id == *chosen;
            if (!allowed) {
                // The entry is removed rather than replaced by a default, which makes
                // canContinue() false until someone is chosen again. The loop stops at once
                // because removeAt() shifts the indices.
                for (qsizetype i = 0; i < m_assignments.size(); ++i) {
                    if (m_assignments[i].first == id) {
                        m_assignments.removeAt(i);
                        break;
                    }
                }
            }
        }
        rebuildOptions();
    } catch (const std::exception &e) {
        m_error = message(e);
    }
    m_loading = false;
    notifyListeners();
}

// An existing entry is changed in place and keeps its position; a new one goes to the end. Who
// does the work affects which terms fit, so the options are rebuilt and the selected term is
// dropped.
void ReservationMoveController::setAssignment(const QString &currentId, const QString &employeeId) {
    if (m_saving) return;
    bool found = false;
    for (auto &entry : m_assignments) {
        if (entry.first == currentId) {
            entry.second = employeeId;
            found = true;
        }
    }
    if (!found) m_assignments.append({currentId, employeeId});
    rebuildOptions();
    notifyListeners();
}

void ReservationMoveController::confirmEmployees() {
    if (!canContinue() || m_saving) return;
    m_employeesConfirmed = true;
    // The options depend on the current time as well, so they are computed again as the term step
    // opens.
    rebuildOptions();
    notifyListeners();
}

// Assignments, options and selection are left as they are; only the confirmation is withdrawn.
void ReservationMoveController::backToEmployees() {
    if (m_saving) return;
    m_employeesConfirmed = false;
    notifyListeners();
}

QCoro::Task<> ReservationMoveController::pickDay(QDate day) {
    if (m_saving || !day.isValid()) co_return;
    // Set before load(), which copies m_day for its read; the planner is loaded for one day, so a
    // new day needs a new one.
    m_day = day;
    co_await load();
}

void ReservationMoveController::select(int index) {
    if (m_saving || index < 0 || index >= m_options.size()) return;
    m_selected = index;
    notifyListeners();
}

// Returns true once the server has accepted the move. The flag is set before the first wait, so a
// second call made meanwhile returns false without sending anything.
QCoro::Task<bool> ReservationMoveController::save() {
    QPointer<ReservationMoveController> self(this);
    const booking::ReservationMovePlan *plan = selected();
    if (!plan || !m_planner || m_saving) co_return false;
    m_saving = true;
    m_error.reset();
    notifyListeners();

    const ReservationMoveRepo repo(*m_firestore);
    const booking::MoveAssignments assignments = assignmentMap();
    const QString path = m_businessPath;
    const QString docId = m_reservationDocId;
    // Taken by value because the plan belongs to m_options, which may be rebuilt or destroyed with
    // the controller while the move is pending.
    const QDateTime start = plan->start;
    std::optional<QString> failure;
    try {
        co_await repo.move(assignments, path, docId, start);
    } catch (const std::exception &e) {
        failure = message(e);
    }
    // The controller is gone, so no member may be touched, but the caller still learns how the
    // move ended.
    if (!self) co_return !failure;
    if (!failure) {
        m_saving = false;
        notifyListeners();
        co_return true;
    }
    // Still saving while the reload runs: nothing can be started meanwhile.
    co_await load();
    if (!self) co_return false;
    m_saving = false;
    // load() clears m_error and may set its own, so the reason the save failed is put back last
    // and is the one shown.
    m_error = failure;
    notifyListeners();
    co_return false;
}

// Falls back to the id when no entry can be read. A displayName key wins even if its value is
// blank; otherwise the first and last names are joined, and trimming removes the space left when
// one is missing.
QString ReservationMoveController::oldName(const QString &id) const {
    if (!m_planner) return id;
    const QVariant entry = m_planner->rawEmployees().value(id);
    const auto map = base::asMap(entry);
    if (!map) return id;
    if (map->contains(QStringLiteral("displayName"))) return text(map->value(QStringLiteral("displayName"))).trimmed();
    return (text(map->value(QStringLiteral("firstName"))) + QLatin1Char(' ') +
            text(map->value(QStringLiteral("lastName"))))
        .trimmed();
}

QString ReservationMoveController::displayDate(const QDate &date) {
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('.');
}

// Entries that are not maps are skipped. With a start of 10:00, offsets 15 and 45 give a line from
// 10:15 to 10:45; without an end offset, the line ends where it starts.
QStringList ReservationMoveController::equipmentPlanLines(const QDateTime &start, const QVariantList &equipmentPlan) {
    QList<QVariantMap> entries;
    for (const QVariant &e : equipmentPlan)
        if (const auto m = base::asMap(e)) entries << *m;
    const auto number = [](const QVariantMap &m, const char *key) -> std::optional<qint64> {
        return base::truncatedNumber(m.value(QLatin1String(key)));
    };
    // Stable, so entries with equal order, including those without one, which count as 0, keep
    // their stored sequence.
    std::stable_sort(entries.begin(), entries.end(), [&](const QVariantMap &a, const QVariantMap &b) {
        return number(a, "orderIndex").value_or(0) < number(b, "orderIndex").value_or(0);
    });
    QStringList out;
    for (const QVariantMap &m : entries) {
        const qint64 from = number(m, "startOffsetMin").value_or(0);
        const qint64 to = number(m, "endOffsetMin").value_or(from);
        QString line = fmtHm(start.addSecs(from * 60)) + QString::fromUtf8("–") + fmtHm(start.addSecs(to * 60)) +
                       QStringLiteral("  ") + text(m.value(QStringLiteral("serviceNameSnapshot")));
        const QVariant equipment = m.value(QStringLiteral("equipmentId"));
        if (base::isText(equipment) && !equipment.toString().isEmpty()) {
            line += QString::fromUtf8("  •  ") + equipment.toString();
            // Unit indices are stored from 0 and shown from 1: index 0 reads " #1". Without an
            // index the equipment stands alone.
            if (const auto unit = number(m, "equipmentUnitIndex"))
                line += QStringLiteral(" #") + QString::number(*unit + 1);
        }
        out << line;
    }
    return out;
}

// Only state errors carry wording meant for the owner; other failures, including other kinds of
// AppError, get the general text.
QString ReservationMoveController::message(const std::exception &e) {
    if (const auto *app = dynamic_cast<const base::AppError *>(&e)) {
        if (app->kind() == base::AppError::Kind::StateError) return app->message();
    }
    return QStringLiteral("Ne mogu učitati ili sačuvati termin. Provjerite vezu i pokušajte ponovo.");
}

QString ReservationMoveController::title() const {
    if (!m_planner) return {};
    const QVariant name = m_planner->reservation().value(QStringLiteral("clientName"));
    // The fallback applies only when the key is absent; a clientName stored as none gives an empty
    // title.
    return m_planner->reservation().contains(QStringLiteral("clientName")) ? text(name) : QStringLiteral("Rezervacija");
}

QString ReservationMoveController::currentTermLine() const {
    if (!m_planner) return {};
    try {
        const QDateTime start = m_planner->originalStart();
        const QDateTime end = m_planner->originalEnd();
        return QStringLiteral("Trenutni termin: ") + displayDate(start.date()) + QString::fromUtf8(" · ") +
               fmtHm(start) + QString::fromUtf8("–") + fmtHm(end);
    } catch (const base::AppError &e) {
        return e.message();  // "Rezervacija nema ispravno vrijeme."
    }
}

QString ReservationMoveController::durationLine() const {
    if (!m_planner) return {};
    try {
        // Whole minutes, the rest cut off: 2730000 ms is 45.5 minutes and shows as 45. Unreadable
        // times give an empty line, since currentTermLine() already shows the error.
        const qint64 minutes = m_planner->originalStart().msecsTo(m_planner->originalEnd()) / 60000;
        return QStringLiteral("Trajanje: ") + QString::number(minutes) + QStringLiteral(" min");
    } catch (const base::AppError &) {
        return {};
    }
}

QString ReservationMoveController::newTermLine() const {
    const booking::ReservationMovePlan *plan = selected();
    if (!plan) return {};
    // Converted before the date and the hour are taken, so both belong to the same local day even
    // near midnight.
    const QDateTime start = plan->start.toLocalTime();
    return QStringLiteral("Novi termin: ") + displayDate(start.date()) + QStringLiteral(" u ") + fmtHm(start);
}

// Repeats are detected by id, not by name: with a and b both assigned to c, c is listed once,
// while two employees sharing a name both appear.
QString ReservationMoveController::chosenEmployeesLine() const {
    QStringList seen, names;
    for (const auto &[from, to] : m_assignments) {
        if (seen.contains(to)) continue;
        seen << to;
        names << oldName(to);
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace calendar
