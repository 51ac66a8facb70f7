/*
 * Simulates several salon desks that work on one business at the same time, each from its own view
 * of the store, which may be out of date, and checks the stored documents after each step.
 * runSeveralDesks builds a Run, which seeds the test cloud and signs the desks in. Each step then
 * goes through prepare, which picks an action from the desk's view and builds its write, and
 * execute, which starts the writes together and awaits them. A refusal with a readable message is
 * a normal result, while storedStateProblems must find nothing. The choices come from one seeded
 * generator, so adding, removing or reordering a draw changes the steps that follow it.
 */
#include "several_desks_run.h"

#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/owner_segment_edits_repo.h"
#include "features/calendar/common/reservation_block.h"
#include "features/calendar/day/desktop_quick_status_action.h"
#include "features/calendar/day/manual_booking_values.h"
#include "features/calendar/manual/manual_reserve_sheet_state.h"
#include "features/calendar/manual/reservation_repo.h"
#include "features/calendar/move/reservation_move_repo.h"
#include "features/settings/services/service_item.h"
#include "features/settings/services/services_repository.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/query.h"
#include "platform/docs/query_snapshot.h"
#include "platform/net/backend_settings.h"
#include "platform/net/id_token_provider.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/booking/manual_generated_slot_engine.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_lock_rules.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace severaldesks {

namespace {

const QString kCity = QStringLiteral("business_sarajevo");
const QString kBusinessId = QStringLiteral("b1");
// Spells the business id out again, so it has to change together with kBusinessId.
const QString kBusinessPath = kCity + QStringLiteral("/b1");
const QString kPassword = QStringLiteral("lozinka-za-test-1");
const QStringList kEmployees{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
// Runs parallel to kEmployees: an index picks the id from one list and the name from the other, so
// both need the same length and order.
const QStringList kEmployeeNames{QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Cia")};
// Goes into the catalogue as the capacity of "fen". The lamp is seeded without a capacity, which
// the check of the stored documents reads as one unit.
constexpr int kDryerCapacity = 2;
// A step whose task has not ended by then is a hung desk, not a refusal.
constexpr int kStepTimeoutMs = 60000;

base::BusinessPath business() { return base::BusinessPath::fromCityCollection(kCity, kBusinessId); }
// Makes the variant hold a qint64. A plain int literal would give a variant of type int.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }
QString ymd(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
// Writes minutes of the day with leading zeros: 495 gives 08:15. The end of the day, 1440, gives
// 24:00, which QTime could not express.
QString hm(int minute) {
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}
// Reservations with these statuses hold neither time nor equipment, so the check of the stored
// documents leaves them out. Both spellings of cancelled count.
bool isTerminal(const QString &status) {
    return status == QLatin1String("cancelled") || status == QLatin1String("canceled") ||
           status == QLatin1String("denied") || status == QLatin1String("rejected");
}

QVariantMap segmentMap(const QString &id, const QString &kind, int minutes, int position) {
    return {{"id", id}, {"name", id}, {"kind", kind}, {"durationMin", i64(minutes)}, {"position", i64(position)}};
}

// Šišanje (30), Brijanje (45); Farbanje: active 30, passive 15 while the colour acts, active 15,
// with one of two dryers; Tretman: active 15, passive 30, active 15, under the one lamp.
QVariantMap seedCatalog() {
    // The lengths add up to the 60 minutes given as durationMin of "far" below. Keep the two in
    // step when changing a segment.
    const QVariantList colourSegments{segmentMap("nanos", "active", 30, 1), segmentMap("cekanje", "passive", 15, 2),
                                      segmentMap("ispiranje", "active", 15, 3)};
    // The passive part is the longest, so the employee is free for 30 of the 60 minutes while the
    // reservation still spans the whole hour.
    const QVariantList treatmentSegments{segmentMap("maska", "active", 15, 1),
                                         segmentMap("djelovanje", "passive", 30, 2),
                                         segmentMap("skidanje", "active", 15, 3)};
    return {
        {"equipment", QVariantMap{{"fen", QVariantMap{{"name", "Fen"}, {"capacity", i64(kDryerCapacity)}}},
                                  {"lampa", QVariantMap{{"name", "Lampa"}}}}},
        {"services",
         QVariantMap{
             {"sis", QVariantMap{{"name", QString::fromUtf8("Šišanje")}, {"durationMin", i64(30)}, {"price", i64(20)}}},
             {"bri", QVariantMap{{"name", "Brijanje"}, {"durationMin", i64(45)}, {"price", i64(15)}}},
             {"far", QVariantMap{{"name", "Farbanje"},
                                 {"durationMin", i64(60)},
                                 {"price", i64(50)},
                                 {"segmentedEnabled", true},
                                 {"segments", colourSegments},
                                 {"equipmentIds", QVariantList{"fen"}}}},
             {"tre", QVariantMap{{"name", "Tretman"},
                                 {"durationMin", i64(60)},
                                 {"price", i64(40)},
                                 {"segmentedEnabled", true},
                                 {"segments", treatmentSegments},
                                 {"equipmentIds", QVariantList{"lampa"}}}}}}};
}

// The salon's working setup, chosen by the seed: the employees' slot period, and when the last
// one's shift starts (a start off the period's grid).
struct Setup {
    // These defaults are replaced by draws in Run's constructor. A shift from 08:15 falls between
    // the steps of a 30-minute grid counted from 08:00, but on a 15-minute one.
    int periodMin = 15;
    QString lastShiftStart = QStringLiteral("08:00");

    QString text() const {
        return QStringLiteral("period %1 min, %2 from %3").arg(periodMin).arg(kEmployees.last(), lastShiftStart);
    }
};

// Every weekday is enabled and every service is switched on for each employee, so the steps find a
// working lane whatever weekdays the run's dates fall on.
QVariantMap seedEmployees(const Setup &setup) {
    QVariantMap emps;
    for (int i = 0; i < kEmployees.size(); ++i) {
        // The last employee alone takes the drawn shift start. The others begin at 08:00 with the
        // business.
        const QString from = i + 1 == kEmployees.size() ? setup.lastShiftStart : QStringLiteral("08:00");
        QVariantMap days;
        for (const char *d : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"})
            days.insert(d, QVariantMap{{"enabled", true},
                                       {"periodMin", i64(setup.periodMin)},
                                       {"shift", QVariantMap{{"start", from}, {"end", "18:00"}}}});
        QVariantMap overrides;
        for (const char *s : {"sis", "bri", "far", "tre"}) overrides.insert(s, QVariantMap{{"enabled", true}});
        emps.insert(kEmployees[i], QVariantMap{{"displayName", kEmployeeNames[i]},
                                               {"availability", QVariantMap{{"days", days}}},
                                               {"serviceOverrides", overrides}});
    }
    return {{"emps", emps}};
}

// The opening hours of 08:00 to 18:00 match the bounds from which bookOnRange and blockTime draw
// their times. Change them together.
QVariantMap seedBusiness(const Setup &setup) {
    QVariantMap hours;
    for (const char *d : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"})
        hours.insert(d, QVariantMap{{"open", true}, {"start", "08:00"}, {"end", "18:00"}});
    return {{"name", "Salon Ana"},
            {"periodMin", i64(setup.periodMin)},
            {"workingHours", hours},
            {"equipment", true},
            {"segmentedServicesEnabled", true}};
}

// One desk: its own account, documents client and view of the store.
struct Desk {
    // Counts from 1. Run uses it in the log, and as the index of the next desk when two desks are
    // to act together.
    int number = 0;
    // The two clients are declared before the repositories built on them. Members are destroyed in
    // reverse order, so the repositories go first.
    std::unique_ptr<platform::AuthClient> auth;
    std::unique_ptr<docs::Firestore> firestore;
    // The view, as of the desk's last refresh.
    QMap<QString, QVariantMap> reservations;  // document id -> fields
    QVariantMap catalog;
    QVariantMap employeesList;
    QVariantMap businessDoc;
    // Keyed by day as yyyy-MM-dd, the form ymd gives. bookGeneratedStart looks a day up by the
    // same text.
    QMap<QString, booking::UsedSlotMonthData> usedSlots;  // day -> the used slots read
    // A move screen left open: what it planned, sent at a later step.
    struct PendingMove {
        // Holds copies of what the screen had planned, so a later refresh of the desk does not
        // change the move that is sent.
        QString reservationId;
        booking::MoveAssignments assignments;
        QDateTime start;
    };
    // At most one screen stays open for a desk: leaving another one open replaces the earlier
    // plan, and sendPendingMove empties it.
    std::optional<PendingMove> pendingMove;
    // The desk's repositories (they hold nothing but its clients), alive while a write runs.
    std::unique_ptr<calendar::ReservationRepo> bookings;
    std::unique_ptr<calendar::OwnerReservationsRepo> owner;
    std::unique_ptr<calendar::OwnerSegmentEditsRepo> segments;
    std::unique_ptr<calendar::ReservationMoveRepo> moves;
    std::unique_ptr<settings::ServicesRepository> catalogRepo;
};

// One step of a desk: its description, the write it ends with (a screen's confirming press),
// and whether it was refused (with the message).
struct Outcome {
    // An outcome that is neither skipped nor refused counts as succeeded, even when it has no
    // write, as with a plain refresh or a move screen left open.
    QString what{};
    std::optional<QString> refusal{};
    bool skipped = false;  // nothing to act on in the desk's view
    // Holds a function and not a running task, so that execute can set the desk's token first and
    // start the writes of two desks side by side. The captured values live in this object, which
    // run() keeps until the writes have been awaited.
    std::function<QCoro::Task<void>()> write{};
};

class Run {
public:
    explicit Run(const RunOptions &options) : m_options(options), m_rng(options.seed) {
        // Must come before the address is stored below, so that the setting lands in this run's
        // temporary folder.
        platform::SettingsStore::useFolder(m_settings.path());
        platform::SettingsStore::instance().setString(
            platform::BackendSettings::kFunctionsUrl,
            m_cloud.baseUrl().toString() + "/" + m_cloud.projectId() + "/europe-west3");
        // Both days lie well ahead of now, which quickStatus relies on when it treats no
        // reservation as started. They follow each other, so moves can go from one day to the
        // other.
        m_days = {QDate::currentDate().addDays(20), QDate::currentDate().addDays(21)};
        // bounded(2) gives 0 or 1, so each of the four combinations of period and shift start can
        // come up. The seed settles which one.
        m_setup.periodMin = m_rng.bounded(2) ? 30 : 15;
        m_setup.lastShiftStart = m_rng.bounded(2) ? QStringLiteral("08:15") : QStringLiteral("08:00");
        // The business, its employees and its catalogue must be stored before the first refresh in
        // run(), which reads all three.
        m_cloud.seedAll({{kBusinessPath, seedBusiness(m_setup)},
                         {base::BusinessDocs::employeesList(business()), seedEmployees(m_setup)},
                         {kBusinessPath + "/services/list", seedCatalog()}});
        // Fewer than three desks asked for still gives three. Choosing a partner for a step done
        // together needs at least two.
        for (int i = 0; i < std::max(3, options.desks); ++i) {
            auto desk = std::make_unique<Desk>();
            desk->number = i + 1;
            const QString email = QStringLiteral("desk%1@salon.ba").arg(i + 1);
            testsupport::createAccount(m_cloud.server(), email, kPassword);
            // The owner's document is stored under the same email the account signs in with, and
            // its access level names the seeded business path.
            m_cloud.seed(
                "owners/" + email,
                {{"email", email},
                 {"active", true},
                 {"accessLevels",
                  QVariantList{QVariantMap{{"businessPath", kBusinessPath}, {"role", "owner"}, {"active", true}}}}});
            desk->auth = testsupport::signedInClient(m_cloud.baseUrl(), email, kPassword);
            // Each desk gets a client of its own, so the desks do not share one client's state.
            desk->firestore = m_cloud.newClient();
            desk->bookings = std::make_unique<calendar::ReservationRepo>(*desk->firestore);
            desk->owner = std::make_unique<calendar::OwnerReservationsRepo>(*desk->firestore, *desk->auth);
            desk->segments = std::make_unique<calendar::OwnerSegmentEditsRepo>(*desk->firestore, *desk->auth);
            desk->moves = std::make_unique<calendar::ReservationMoveRepo>(*desk->firestore);
            desk->catalogRepo = std::make_unique<settings::ServicesRepository>(*desk->firestore);
            m_desks.push_back(std::move(desk));
        }
    }
    // Takes back the token source that act set. This body runs before the members are destroyed,
    // so the source is gone before the desk's account client is.
    ~Run() { platform::IdTokenProvider::clear(); }

    // Each step goes through choosing, writing, logging, an occasional refresh and the check, in
    // that order. The first step that leaves a problem ends the run, so the reported step is the
    // one after which the state was found wrong.
    RunResult run() {
        RunResult result;
        result.log << QStringLiteral("setup: %1 desks, %2, days %3 and %4")
                          .arg(m_desks.size())
                          .arg(m_setup.text(), ymd(m_days.first()), ymd(m_days.last()));
        // Gives every desk a full view before the first step. Without it the catalogue would be
        // empty and most choices would find nothing to act on.
        for (auto &desk : m_desks) {
            act(*desk);
            refresh(*desk);
        }
        for (int step = 1; step <= m_options.steps; ++step) {
            result.step = step;
            // Most steps are one desk's; some are two desks confirming at the same moment.
            const bool together = m_options.togetherPercent > 0 && int(m_rng.bounded(100)) < m_options.togetherPercent;
            QList<Desk *> acting{m_desks[m_rng.bounded(int(m_desks.size()))].get()};
            if (together) {
                Desk *other = m_desks[m_rng.bounded(int(m_desks.size()))].get();
                // The number counts from 1 and so is already the index of the following desk. With
                // three desks, desk 3 gives 3 % 3 = 0, which is desk 1, so the two are never the
                // same.
                if (other == acting.first()) other = m_desks[(other->number) % m_desks.size()].get();
                acting << other;
            }
            QList<Outcome> outcomes;
            // Both desks choose before either write starts. Neither choice can therefore take the
            // other desk's write into account, which is how two of them come to want the same
            // time.
            for (Desk *desk : acting) outcomes << prepare(*desk);
            execute(acting, outcomes);
            for (int i = 0; i < acting.size(); ++i) {
                const Outcome &outcome = outcomes[i];
                QString line = QStringLiteral("step %1 %2desk %3 %4 -> ")
                                   .arg(step)
                                   .arg(i > 0 ? QStringLiteral("(at once) ") : QString())
                                   .arg(acting[i]->number)
                                   .arg(outcome.what);
                if (outcome.skipped) line += QStringLiteral("nothing to act on");
                else if (outcome.refusal) line += QStringLiteral("refused: ") + *outcome.refusal;
                else line += QStringLiteral("ok");
                // The desk's lists follow the store now and then, not at every change.
                if (m_rng.bounded(3) == 0) {
                    try {
                        refresh(*acting[i]);
                        line += QStringLiteral(", then its view refreshed");
                    } catch (const std::exception &e) {
                        // A failed refresh is logged but is not counted as a problem. The desk
                        // goes on with the view it has.
                        line += QStringLiteral(", then its view failed to refresh: ") + base::AppError::textOf(e);
                    }
                }
                result.log << line;
                // Skipped steps count in neither total, so the two together can be lower than the
                // number of steps.
                if (!outcome.skipped) ++(outcome.refusal ? result.refused : result.succeeded);
                // Being refused is fine as long as the text could be shown to a user. A blank text
                // or one that tells of a timeout becomes a problem and ends the run.
                if (outcome.refusal && !isUserMessage(*outcome.refusal))
                    result.problems << QStringLiteral("desk %1's step failed without a message for the user: %2")
                                           .arg(acting[i]->number)
                                           .arg(*outcome.refusal);
            }
            // Runs after the writes of all acting desks have been awaited, so no half-done step is
            // mistaken for a wrong state.
            result.problems << checkStored();
            if (!result.problems.isEmpty()) {
                result.ok = false;
                return result;
            }
        }
        return result;
    }

private:
    // The server functions carry the token of the desk that calls them.
    void act(Desk &desk) { platform::IdTokenProvider::setSource(desk.auth->tokenSource()); }

    template <class T>
    T wait(QCoro::Task<T> task) {
        // Blocks until the task ends and passes on its result or its exception. The time limit
        // keeps a hung task from stopping the whole run.
        return testsupport::await(std::move(task), kStepTimeoutMs);
    }

    static bool isUserMessage(const QString &text) {
        // The phrase marks a task that ran into the time limit. It is matched as text, so it must
        // stay the same as the wording of the timeout error.
        return !text.trimmed().isEmpty() && !text.contains(QLatin1String("did not finish in time"));
    }

    void refresh(Desk &desk) {
        docs::Firestore &fs = *desk.firestore;
        // Asks for the server's documents and not cached ones, so that after a refresh the view
        // matches the store at that moment.
        const docs::QuerySnapshot list =
            wait(fs.collection(kBusinessPath + "/reservations_slots").get(docs::Source::Server));
        // Cleared after the new list has arrived, so a failed read leaves the old reservations in
        // place. Clearing first also drops the documents that no longer exist.
        desk.reservations.clear();
        for (const docs::DocumentSnapshot &d : list.docs()) desk.reservations.insert(d.id(), d.data());
        const calendar::ReservationRepo repo(fs);
        desk.catalog = wait(repo.fetchDocumentData(kBusinessPath + "/services/list"));
        desk.employeesList = wait(repo.fetchDocumentData(base::BusinessDocs::employeesList(business())));
        desk.businessDoc = wait(repo.fetchDocumentData(kBusinessPath));
        // Just the run's two days are read, and each replaces what the desk had for it. randomDay
        // picks from the same two, so the lookup in bookGeneratedStart finds its day.
        for (const QDate &day : m_days)
            desk.usedSlots.insert(ymd(day), wait(repo.fetchUsedMonthData(business(), ymd(day))));
    }

    // What the desk does this step, up to its write; a choice with nothing to act on in the
    // desk's view is made again (a few times).
    Outcome prepare(Desk &desk) {
        // Needed here as well as in execute, since some actions already read from the store while
        // they are being prepared, such as openMove and refreshOp.
        act(desk);
        // An action with its share of the draws. The name is what RunOptions::leftOut is compared
        // with, so renaming one also changes what callers must pass.
        struct Op {
            const char *name;
            int weight;
            Outcome (Run::*run)(Desk &);
        };
        // The weights add up to 35 when nothing is left out, so "book" comes up in 6 of 35 draws
        // and "block" in 2 of 35.
        static const Op all[] = {
            {"book", 6, &Run::bookOnRange},          {"book-generated", 5, &Run::bookGeneratedStart},
            {"block", 2, &Run::blockTime},           {"remove-block", 2, &Run::removeBlock},
            {"status", 5, &Run::quickStatus},        {"move-open", 3, &Run::openMove},
            {"move-send", 2, &Run::sendPendingMove}, {"drag", 4, &Run::dragSegment},
            {"service-edit", 2, &Run::editService},  {"booked-services", 2, &Run::editBookedServices},
            {"refresh", 2, &Run::refreshOp}};
        QList<Op> ops;
        // Filtering comes before the weights are summed, so the remaining actions share all the
        // draws and none falls on an action left out.
        for (const Op &op : all)
            if (!m_options.leftOut.contains(QLatin1String(op.name))) ops << op;
        int total = 0;
        for (const Op &op : ops) total += op.weight;
        // bounded() needs a range above zero, so an empty choice has to end here.
        if (total == 0) return skip(QStringLiteral("(every step left out)"));
        Outcome out;
        for (int tries = 0; tries < 4; ++tries) {
            // Walks the list and takes each weight off the drawn number until it falls within one.
            // A draw of 7 is not below 6 for "book", becomes 1, and is below 5, so
            // "book-generated" is taken.
            int pick = m_rng.bounded(total);
            for (const Op &op : ops) {
                if (pick < op.weight) {
                    out = attempt(desk, op.run);
                    break;
                }
                pick -= op.weight;
            }
            // A refusal ends the tries just as a success does; only a skipped choice is drawn
            // again. After four skipped tries the last one is returned and logged as such.
            if (!out.skipped) break;
        }
        return out;
    }

    // The writes of the step's desks, started together and then awaited.
    void execute(const QList<Desk *> &acting, QList<Outcome> &outcomes) {
        // Has one slot for each acting desk, empty where nothing was started, so that its indexes
        // match those of acting and outcomes.
        std::vector<std::optional<QCoro::Task<void>>> running;
        for (int i = 0; i < acting.size(); ++i) {
            running.emplace_back();
            // The empty slot added above stays empty. An outcome without a write keeps its result
            // as it is.
            if (!outcomes[i].write || outcomes[i].refusal || outcomes[i].skipped) continue;
            // Each write starts under its own desk's token. The source is switched for every desk,
            // as the one before it in this loop has set its own.
            act(*acting[i]);
            try {
                // An exception thrown while the write is being started is recorded as a refusal,
                // and the other desk's write still goes ahead.
                running.back().emplace(outcomes[i].write());
            } catch (const std::exception &e) {
                outcomes[i].refusal = base::AppError::textOf(e);
            }
        }
        // Awaiting begins only when every write has been started; one loop doing both would run
        // them one after the other. Each failure is caught for its own desk, so the second write
        // is still awaited when the first is refused.
        for (int i = 0; i < acting.size(); ++i) {
            if (!running[i]) continue;
            try {
                wait(std::move(*running[i]));
            } catch (const std::exception &e) {
                outcomes[i].refusal = base::AppError::textOf(e);
            }
        }
    }

    Outcome attempt(Desk &desk, Outcome (Run::*op)(Desk &)) {
        Outcome out;
        // Stands in as the description when an action throws before it reaches begin(), so that
        // the text of an earlier step is not logged.
        m_current = QStringLiteral("(the step's choice)");
        try {
            out = (this->*op)(desk);
        } catch (const std::exception &e) {
            // The thrown action never assigned its outcome, so the description comes from
            // m_current. With no write set, execute passes this desk over.
            out.what = m_current;
            out.refusal = base::AppError::textOf(e);
        }
        return out;
    }

    // --- what a desk does

    QDate randomDay() { return m_days[m_rng.bounded(int(m_days.size()))]; }
    int randomEmployee() { return m_rng.bounded(int(kEmployees.size())); }
    // The list must not be empty; callers check that first. The result refers into the list, so it
    // must not outlive it.
    template <class T>
    const T &pickOf(const QList<T> &list) {
        return list[m_rng.bounded(int(list.size()))];
    }

    QList<booking::ServicePick> servicesOf(const Desk &desk) const {
        calendar::ManualReserveSheetConfig config;
        config.business = business();
        config.segmentedServicesEnabled = true;
        config.localeTag = QStringLiteral("bs");
        // Uses the booking sheet's own parser on the desk's copy of the catalogue. A length that
        // another desk has changed since is therefore still the old one here.
        return calendar::detail::ManualReserveSheetState(config).parseServices(desk.catalog);
    }

    calendar::EmployeeMini employeeMini(int i) const {
        calendar::EmployeeMini e;
        e.id = kEmployees[i];
        e.displayName = kEmployeeNames[i];
        return e;
    }

    // Starts the description of the step, so that a failure thrown midway still names it.
    Outcome begin(const QString &what) {
        // An action that learns more later has to update this too, as openMove does once it has
        // chosen a start.
        m_current = what;
        return Outcome{what, std::nullopt, false};
    }

    // Leaves m_current alone, and has no write, so the skipped outcome goes through execute
    // untouched.
    Outcome skip(const QString &what) { return Outcome{what, std::nullopt, true}; }

    // The values of a booking or block on the lane of `employee`, as the calendar's manual
    // actions fill them in.
    template <class Inputs>
    void fillLane(Inputs &in, const Desk &desk, int employee, const QDate &day) const {
        // A template because booking and block inputs are different types that share these fields.
        in.business = business();
        in.businessName = QStringLiteral("Salon Ana");
        in.employeeId = kEmployees[employee];
        in.employee = employeeMini(employee);
        in.snapMinutes = 15;
        // Read from the desk's view of the business document, not from the seeded map.
        in.meta = calendar::detail::DesktopBusinessBookingMeta::fromBusinessDoc(desk.businessDoc);
        in.day = day;
    }

    // A guest's booking.
    calendar::detail::ManualBookingInputs bookingInputs(const Desk &desk, int employee, const QDate &day,
                                                        const booking::ManualReserveDraft &draft) const {
        calendar::detail::ManualBookingInputs in;
        fillLane(in, desk, employee, day);
        in.draft = draft;
        // The client is a guest, so a booking needs no customer account among the seeded data.
        in.client = calendar::detail::guestClientValues(false);
        return in;
    }

    // The step's write: the server creates the booking and takes its locks.
    Outcome withBooking(Desk &desk, Outcome out, const calendar::detail::ManualBookingInputs &in) {
        // The payload is built now, from the view of the moment, and the write later sends that
        // copy. Inputs that give no payload count as nothing to act on.
        const auto payload = calendar::detail::manualReservationPayload(in);
        if (!payload) return skip(out.what);
        // The plain pointer stays valid because the desks are held through unique_ptr in m_desks,
        // which does not change after the constructor.
        out.write = [d = &desk, p = *payload] { return d->bookings->createReservation(p); };
        return out;
    }

    // A range selected on a lane, as long as a picked service.
    Outcome bookOnRange(Desk &desk) {
        QList<booking::ServicePick> plain;
        for (const auto &s : servicesOf(desk))
            if (!s.isSegmented()) plain << s;
        if (plain.isEmpty()) return skip(QStringLiteral("book"));
        const booking::ServicePick service = pickOf(plain);
        const int employee = randomEmployee();
        const QDate day = randomDay();
        // The 37 starts run from 08:00 to 17:00 in quarter hours, as 480 + 15 * 36 = 1020. They
        // are not compared with the desk's view, so ranges that are already taken are tried too.
        const int start = 8 * 60 + 15 * m_rng.bounded(37);
        // Keeps the range at least a quarter hour long and within closing time. A 45-minute
        // service at 17:00 ends at 17:45, and one of 60 minutes ends exactly at 18:00.
        const int end = std::min(start + std::max(15, service.durationMin), 18 * 60);
        Outcome out = begin(
            QStringLiteral("book %1 %2 %3-%4 %5").arg(kEmployees[employee], ymd(day), hm(start), hm(end), service.id));

        booking::ManualReserveDraft draft;
        draft.services = {service};
        calendar::detail::ManualBookingInputs in = bookingInputs(desk, employee, day, draft);
        // A plain booking gives its time in minutes, where bookGeneratedStart hands over an option
        // of the engine.
        in.startMinute = start;
        in.endMinute = end;
        return withBooking(desk, out, in);
    }

    // The segmented service at a start the engine offered on the desk's view of the day (the
    // times sheet shown a while ago).
    Outcome bookGeneratedStart(Desk &desk) {
        QList<booking::ServicePick> segmented;
        for (const auto &s : servicesOf(desk))
            if (s.isSegmented()) segmented << s;
        if (segmented.isEmpty()) return skip(QStringLiteral("book-generated"));
        // A copy, because the list it was picked from and the catalogue view are not what the
        // write should depend on later.
        const std::optional<booking::ServicePick> service = pickOf(segmented);
        const int employee = randomEmployee();
        const QDate day = randomDay();
        const QString dayText = ymd(day);
        const QList<booking::ManualEngineEmployee> employees = calendar::detail::engineEmployeesOf(desk.employeesList);
        std::optional<booking::ManualEngineEmployee> lane;
        // The engine needs its own form of the employee, read from the desk's view. If the list
        // does not have the drawn one, the action is skipped.
        for (const auto &e : employees)
            if (e.id == kEmployees[employee]) lane = e;
        if (!lane) return skip(QStringLiteral("book-generated"));
        booking::ManualReserveDraft draft;
        draft.services = {*service};
        draft.requestGeneratedTimes = true;
        // The used slots as of the last refresh. Another desk may have booked since, so a start
        // offered from them can already be taken when the write arrives.
        const booking::UsedSlotMonthData used = desk.usedSlots.value(dayText);
        const QString weekday = calendar::detail::dowKey(day);
        const int period = calendar::detail::businessPeriodMin(desk.businessDoc);
        // The step between starts is worked out for this day from the business period and the
        // employees' own settings, since the seed can give a period of 15 or 30 minutes.
        const int step = calendar::detail::segmentedPeriodMinForDay(period, dayText, weekday, employees, day);
        const QList<booking::ManualGeneratedSlotOption> options =
            booking::ManualGeneratedSlotEngine::buildSegmentedStarts(
                base::CanonicalBusinessDoc::readWorkingHours(desk.businessDoc), QDateTime(day, QTime(0, 0)), dayText,
                weekday, used.employeeLocks, employees, draft.equipmentCapacitiesById(), used.usedKeys, step, *lane,
                *service)
                .toOptions();
        // A full day in the view is no failure. Skipping lets prepare draw another action.
        if (options.isEmpty())
            return skip(QStringLiteral("book-generated %1 %2 %3: no start offered")
                            .arg(service->id, kEmployees[employee], dayText));
        const booking::ManualGeneratedSlotOption &option = pickOf(options);
        Outcome out = begin(QStringLiteral("book-generated %1 %2 %3 %4 keys %5")
                                .arg(service->id, kEmployees[employee], dayText, option.start.toString("HH:mm"),
                                     option.keys.join(",")));
        calendar::detail::ManualBookingInputs in = bookingInputs(desk, employee, day, draft);
        // Passes on the chosen start together with the slot keys the engine worked out for it,
        // which are also written to the log.
        in.option = option;
        return withBooking(desk, out, in);
    }

    Outcome blockTime(Desk &desk) {
        const int employee = randomEmployee();
        const QDate day = randomDay();
        // The 36 starts run from 08:00 to 16:45. With one to four quarter hours added, the latest
        // end is 17:45, so the limit of 18:00 is not reached with these numbers.
        const int start = 8 * 60 + 15 * m_rng.bounded(36);
        const int end = std::min(start + 15 * (1 + int(m_rng.bounded(4))), 18 * 60);
        Outcome out =
            begin(QStringLiteral("block %1 %2 %3-%4").arg(kEmployees[employee], ymd(day), hm(start), hm(end)));
        calendar::detail::ManualBlockInputs in;
        fillLane(in, desk, employee, day);
        in.reason = QStringLiteral("Pauza");
        in.displayText = QStringLiteral("Pauza");
        in.startMinute = start;
        in.endMinute = end;
        const auto payload = calendar::detail::manualBlockPayload(in);
        if (!payload) return skip(out.what);
        // A block is created through the same call as a booking, so the two compete for the same
        // time.
        out.write = [d = &desk, p = *payload] { return d->bookings->createReservation(p); };
        return out;
    }

    // Document ids of the desk's view whose fields satisfy `keep`, in id order.
    template <class Keep>
    QStringList viewed(const Desk &desk, Keep keep) const {
        // The order is that of the map's keys, so the same view gives the same list, and the same
        // draw the same document.
        QStringList out;
        for (auto it = desk.reservations.cbegin(); it != desk.reservations.cend(); ++it)
            if (keep(it.value())) out << it.key();
        return out;
    }

    Outcome removeBlock(Desk &desk) {
        const QStringList blocks = viewed(
            desk, [](const QVariantMap &r) { return calendar::detail::isBlockStatus(r.value("status").toString()); });
        if (blocks.isEmpty()) return skip(QStringLiteral("remove-block"));
        const QString id = pickOf(blocks);
        Outcome out = begin(QStringLiteral("remove-block %1").arg(id));
        // The block comes from the desk's view and may have been removed by another desk already.
        // The result of that is up to the repository, and a refusal is an accepted outcome.
        out.write = [d = &desk, id] { return d->owner->deleteBlockedReservation(business(), id); };
        return out;
    }

    // The quick status sheet of a card: what it offers for the status the desk shows.
    Outcome quickStatus(Desk &desk) {
        // Keeps the reservations whose shown status offers any action at all. Whether one is
        // enabled before the start is settled further down, for the picked reservation.
        const QStringList ids = viewed(desk, [](const QVariantMap &r) {
            return !calendar::detail::quickStatusActions(r.value("status").toString(), false).isEmpty();
        });
        if (ids.isEmpty()) return skip(QStringLiteral("status"));
        const QString id = pickOf(ids);
        // The status in the view, which may be out of date. It decides what is offered, and
        // setReservationStatus receives it along with the new one.
        const QString shown = desk.reservations.value(id).value("status").toString();
        QList<calendar::detail::DesktopQuickStatusAction> actions;
        // The reservations lie ahead: what waits for the start is not offered.
        for (const auto &a : calendar::detail::quickStatusActions(shown, false))
            if (calendar::detail::quickStatusEnabled(a, false)) actions << a;
        if (actions.isEmpty()) return skip(QStringLiteral("status %1").arg(id));
        const QString status = pickOf(actions).status;
        Outcome out = begin(QStringLiteral("status %1 %2 -> %3").arg(id, shown, status));
        // Cancelling and denying have calls of their own, and cancelling also carries a reason.
        // Every other status goes through the general call, which takes the old status too.
        if (status == QLatin1String("cancelled"))
            out.write = [d = &desk, id] {
                return d->owner->cancelReservation(business(), QStringLiteral("Klijent otkazao"), id);
            };
        else if (status == QLatin1String("denied"))
            out.write = [d = &desk, id] { return d->owner->denyReservation(business(), id); };
        else
            out.write = [d = &desk, id, shown, status] {
                return d->owner->setReservationStatus(business(), id, shown, status);
            };
        return out;
    }

    // The move screen opened on a reservation of the view: it loads what the move depends on,
    // the owner picks other employees and one of the starts offered, and either confirms at once
    // or leaves the screen open (sent at a later step).
    Outcome openMove(Desk &desk) {
        const QStringList ids = viewed(desk, [](const QVariantMap &r) {
            const QString s = r.value("status").toString();
            return s == QLatin1String("pending") || s == QLatin1String("confirmed");
        });
        if (ids.isEmpty()) return skip(QStringLiteral("move"));
        const QString id = pickOf(ids);
        const QDate day = randomDay();
        Outcome out = begin(QStringLiteral("move-open %1 to %2").arg(id, ymd(day)));
        // Read from the store during preparation, not from the view; just the reservation's id
        // comes from there. If the load fails, attempt turns the exception into a refusal.
        const booking::ReservationMovePlanner planner = wait(desk.moves->load(kBusinessPath, day, id));
        booking::MoveAssignments assignments;
        for (const QString &employee : planner.employeeIds()) {
            const QList<booking::Employee> eligible = planner.eligibleEmployees(employee);
            // About half the employees keep their lane. The rest get a random eligible one, which
            // can be the same employee again. Nothing is drawn when nobody is eligible.
            assignments.insert(employee, eligible.isEmpty() || m_rng.bounded(2) ? employee : pickOf(eligible).id);
        }
        // The starts fit the assignments chosen above, so these must be settled first. The current
        // time is passed in along with the day.
        const QList<booking::ReservationMovePlan> plans =
            planner.options(assignments, day, QDateTime::currentDateTime());
        QStringList who;
        for (auto it = assignments.cbegin(); it != assignments.cend(); ++it) who << it.key() + ">" + it.value();
        out.what += QStringLiteral(" [%1]").arg(who.join(","));
        // This ends the step without a write, but not as skipped: the screen was opened and
        // loaded, so prepare does not draw another action.
        if (plans.isEmpty()) {
            out.what += QStringLiteral(" no start offered");
            return out;
        }
        const QDateTime start = pickOf(plans).start;
        out.what += QStringLiteral(" at %1").arg(start.toString("HH:mm"));
        // The start is now part of the description, so it is kept for the log from here on.
        m_current = out.what;
        if (m_rng.bounded(2)) {
            // Nothing is written in this step. The plan may be several steps old when it is sent,
            // and its start may be taken by then.
            desk.pendingMove = Desk::PendingMove{id, assignments, start};
            out.what += QStringLiteral(" (left open)");
            return out;
        }
        out.write = [d = &desk, assignments, id, start] {
            return d->moves->move(assignments, kBusinessPath, id, start);
        };
        return out;
    }

    Outcome sendPendingMove(Desk &desk) {
        if (!desk.pendingMove) return skip(QStringLiteral("move-send"));
        const Desk::PendingMove move = *desk.pendingMove;
        // Emptied before the write is built, so a plan is sent once at most, even when it is
        // refused.
        desk.pendingMove.reset();
        QStringList who;
        for (auto it = move.assignments.cbegin(); it != move.assignments.cend(); ++it)
            who << it.key() + ">" + it.value();
        Outcome out = begin(QStringLiteral("move-send %1 [%2] at %3")
                                .arg(move.reservationId, who.join(","), move.start.toString("yyyy-MM-dd HH:mm")));
        // Captures the copy made above, since the desk's own plan is already gone when the write
        // starts.
        out.write = [d = &desk, move] {
            return d->moves->move(move.assignments, kBusinessPath, move.reservationId, move.start);
        };
        return out;
    }

    // A segment card of the view dropped on another lane: that segment, or the whole reservation.
    Outcome dragSegment(Desk &desk) {
        QList<calendar::ReservationBlock> segments;
        for (auto it = desk.reservations.cbegin(); it != desk.reservations.cend(); ++it) {
            const QString s = it.value().value("status").toString();
            if (s != QLatin1String("pending") && s != QLatin1String("confirmed")) continue;
            // One document can give several blocks. Those that are not segments are left out,
            // because the drag calls below work on segment cards.
            for (const auto &b : calendar::ReservationBlock::fromDocMany(it.key(), it.value()))
                if (b.isSegment) segments << b;
        }
        if (segments.isEmpty()) return skip(QStringLiteral("drag"));
        const calendar::ReservationBlock block = pickOf(segments);
        int target = randomEmployee();
        // A drop on the card's own lane would be no move, so the next lane is taken: A becomes B,
        // and C wraps round to A.
        if (kEmployees[target] == block.employeeId) target = (target + 1) % int(kEmployees.size());
        // One drag in four moves the whole reservation and the others just the one segment.
        const bool whole = m_rng.bounded(4) == 0;
        Outcome out = begin(QStringLiteral("drag%1 %2 segment %3 %4-%5 %6 -> %7")
                                .arg(whole ? QStringLiteral(" whole") : QString(), block.docId,
                                     block.segmentName.value_or(QString()), block.start.toString("HH:mm"),
                                     block.end.toString("HH:mm"), block.employeeId, kEmployees[target]));
        if (whole)
            out.write = [d = &desk, block, target] {
                // Sends the block as the desk shows it along with the target lane, so the request
                // can rest on an old view.
                return d->segments->moveWholeSegmentedReservationToEmployee(block, business(), block.docId, 0xFF2196F3,
                                                                            kEmployees[target], kEmployeeNames[target]);
            };
        else
            out.write = [d = &desk, block, target] {
                return d->segments->moveReservationSegmentToEmployee(block, business(), block.docId, kEmployees[target],
                                                                     kEmployeeNames[target]);
            };
        return out;
    }

    // The catalog's service sheet saved from the desk's copy: another length, or other segment
    // lengths of the coloured service.
    Outcome editService(Desk &desk) {
        const QVariantMap services = desk.catalog.value("services").toMap();
        if (services.isEmpty()) return skip(QStringLiteral("service-edit"));
        const QStringList ids = services.keys();
        const QString id = pickOf(ids);
        QVariantMap entry = services.value(id).toMap();
        // In the catalogue the id is the key of the entry and not one of its fields, so it is
        // added before the item is read.
        entry.insert("id", id);
        settings::ServiceItem item = settings::ServiceItem::fromMap(entry);
        QString change;
        if (item.segmentedEnabled && !item.segments.isEmpty()) {
            int total = 0;
            QStringList lengths;
            for (settings::ServiceSegment &s : item.segments) {
                // Each segment becomes 15, 30 or 45 minutes long, including the passive one. Three
                // segments of 30, 15 and 45 give a total of 90.
                s.durationMin = 15 * (1 + int(m_rng.bounded(3)));
                total += s.durationMin;
                lengths << QString::number(s.durationMin);
            }
            // The service's length must stay the sum of its segments, as it is in the seeded
            // catalogue.
            item.durationMin = total;
            change = QStringLiteral("segments %1").arg(lengths.join("/"));
        } else {
            item.durationMin = 15 * (1 + int(m_rng.bounded(4)));
            change = QStringLiteral("%1 min").arg(*item.durationMin);
        }
        Outcome out = begin(QStringLiteral("service-edit %1 %2").arg(id, change));
        // Saves the whole item from the desk's copy, so fields that another desk changed since the
        // last refresh are sent with their old values. Bookings already stored keep the plan and
        // keys they have.
        out.write = [d = &desk, item] { return d->catalogRepo->upsertService(business(), item); };
        return out;
    }

    // The details page's services edit of a booking of the view: one or two of the catalog's
    // plain services in place of its own; the server sets the new length and its locks.
    Outcome editBookedServices(Desk &desk) {
        // Bookings with a segment plan are left out, as the edit puts plain services in place of
        // the old ones.
        const QStringList ids = viewed(desk, [](const QVariantMap &r) {
            const QString s = r.value("status").toString();
            return (s == QLatin1String("pending") || s == QLatin1String("confirmed")) &&
                   r.value("segmentPlan").toList().isEmpty();
        });
        QList<booking::ServicePick> plain;
        for (const auto &s : servicesOf(desk))
            if (!s.isSegmented()) plain << s;
        if (ids.isEmpty() || plain.isEmpty()) return skip(QStringLiteral("booked-services"));
        const QString id = pickOf(ids);
        QList<booking::ServicePick> services{pickOf(plain)};
        // Half the edits take a second service, and it may be the same one twice. Sišanje twice at
        // its seeded length gives 60 minutes.
        if (m_rng.bounded(2)) services << pickOf(plain);
        QStringList names;
        for (const auto &s : services) names << QStringLiteral("%1 (%2 min)").arg(s.id).arg(s.durationMin);
        Outcome out = begin(QStringLiteral("booked-services %1 -> %2").arg(id, names.join(" + ")));
        out.write = [d = &desk, id, services] { return d->owner->updateReservationServices(business(), id, services); };
        return out;
    }

    Outcome refreshOp(Desk &desk) {
        Outcome out = begin(QStringLiteral("refresh"));
        // Runs while the step is being prepared. A failure is therefore caught by attempt and
        // counted as a refusal, unlike the occasional refresh after a step.
        refresh(desk);
        return out;
    }

    // Reads the test cloud's own store and not a desk's client, so no desk's view can hide a wrong
    // document.
    QStringList checkStored() { return storedStateProblems(m_cloud.store(), kBusinessPath); }

    RunOptions m_options;
    QRandomGenerator m_rng;
    QTemporaryDir m_settings;
    testsupport::TestCloud m_cloud;
    // Declared after m_cloud, so the desks and their clients are destroyed before the cloud they
    // talk to.
    std::vector<std::unique_ptr<Desk>> m_desks;
    QList<QDate> m_days;
    Setup m_setup;
    QString m_current;
};

}  // namespace

// --- the check of the stored documents

namespace {

// Minutes counted from midnight, with the end not included, so 540 to 570 and 570 to 600 touch
// without overlapping.
struct Span {
    QString owner;  // an employee, or an equipment item
    int start = 0;
    int end = 0;
};

// Gives the local minute of a stored time, held within the given day. An end at midnight of the
// next day gives 1440, a start on the day before gives 0, and a value that is no date gives none.
std::optional<int> minuteOn(const QVariant &value, const QString &day) {
    const auto dt = calendar::detail::toDate(value);
    if (!dt) return std::nullopt;
    const QDateTime local = dt->toLocalTime();
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (local.date() > d) return 1440;
    if (local.date() < d) return 0;
    return local.time().hour() * 60 + local.time().minute();
}

// The time the reservation holds each of its employees on its day: every active segment of its
// plan (a passive one holds nobody), else its whole length for its employee and the second one
// of a two-employee booking.
QList<Span> heldSpans(const QVariantMap &r, const QString &day) {
    // A colour service at 09:00 in its seeded form gives 09:00-09:30 and 09:45-10:00. The passive
    // quarter hour between them stays free for another booking.
    QList<Span> out;
    const QVariantList plan = r.value("segmentPlan").toList();
    if (!plan.isEmpty()) {
        for (const QVariant &v : plan) {
            const QVariantMap e = v.toMap();
            const QString employee = e.value("employeeId").toString().trimmed();
            if (employee.isEmpty() || e.value("kind").toString() == QLatin1String("passive")) continue;
            const auto s = minuteOn(e.value("startAt"), day), t = minuteOn(e.value("endAt"), day);
            if (s && t && *s < *t) out.append({employee, *s, *t});
        }
        // A plan decides alone, even when none of its segments holds anybody. The reservation's
        // whole length is not used in its place.
        return out;
    }
    const auto s = minuteOn(r.value("startAt"), day), t = minuteOn(r.value("endAt"), day);
    // A reservation without a readable start and end, or with an empty length, holds no time, and
    // so it needs no lock.
    if (!s || !t || *s >= *t) return out;
    QStringList employees{r.value("employeeId").toString().trimmed()};
    // The first employee is usually in the list as well. The check for duplicates keeps that one
    // from getting two equal spans.
    if (r.value("dualEmployee").toBool())
        for (const QVariant &e : r.value("employeeIds").toList())
            if (!employees.contains(e.toString().trimmed())) employees << e.toString().trimmed();
    for (const QString &e : employees) out.append({e, *s, *t});
    return out;
}

// Whether the minutes [from, to) are covered by the spans of `owner`.
bool covered(const QList<Span> &spans, const QString &owner, int from, int to) {
    // Goes minute by minute, so several spans can cover the range between them: 540-570 and
    // 570-600 cover 540-600. An empty range counts as covered.
    for (int m = from; m < to; ++m) {
        bool in = false;
        for (const Span &s : spans)
            if (s.owner == owner && s.start <= m && m < s.end) in = true;
        if (!in) return false;
    }
    return true;
}

// "res_<item>_<unit>" -> item and unit; none for anything else.
std::optional<std::pair<QString, int>> equipmentUnit(const QString &key) {
    const auto parsed = booking::parseUsedSlotKey(key);
    if (!parsed || !parsed->owner.startsWith(QLatin1String("res_"))) return std::nullopt;
    // Cuts at the last underscore, so an item id may contain some itself. An owner of "res_fen_1"
    // gives cut 7, the item "fen" and unit 1.
    const qsizetype cut = parsed->owner.lastIndexOf('_');
    bool number = false;
    const int unit = parsed->owner.mid(cut + 1).toInt(&number);
    // The item starts at index 4, after the prefix, so a cut at 4 or before means that no item is
    // named. A last part that is no number is refused as well.
    if (cut <= 4 || !number) return std::nullopt;
    return std::make_pair(parsed->owner.mid(4, cut - 4), unit);
}

}  // namespace

QStringList storedStateProblems(const cloud::DocumentStore &store, const QString &businessPath) {
    // A reservation that still takes up time. Its document id is used in the messages, and its
    // lock id to match it with the locks.
    struct Held {
        QString docId;
        QString lockId;  // the reservation id its locks carry
        QString day;
        QVariantMap data;
        QString status() const { return data.value("status").toString(); }
    };
    QList<Held> holding;
    QMap<QString, QVariantMap> usedSlots;  // day -> stored
    QVariantMap catalog;
    const QString reservationsPrefix = businessPath + "/reservations_slots/";
    const QString usedPrefix = businessPath + "/used_slots/";
    // Collects everything in one pass before comparing, since the order of the documents does not
    // matter then.
    store.forEachStored([&](const cloud::StoredDocument &stored) {
        if (stored.path.startsWith(reservationsPrefix)) {
            const QString id = stored.path.mid(reservationsPrefix.size());
            // A further slash means a document nested below a reservation, which is not a
            // reservation itself.
            if (id.contains('/')) return;
            const QVariantMap data = stored.decode().fields;
            // Leaving these out is what exposes leftovers: a lock or key of a cancelled
            // reservation later finds no holder and is reported.
            if (isTerminal(data.value("status").toString())) return;
            holding.append(
                {id, booking::resolveReservationIdForLocks(data, id), booking::resolveUsedSlotsDocId(data), data});
        } else if (stored.path.startsWith(usedPrefix)) {
            usedSlots.insert(stored.path.mid(usedPrefix.size()), stored.decode().fields);
        } else if (stored.path == businessPath + "/services/list") {
            catalog = stored.decode().fields;
        }
    });

    QStringList problems;
    QMap<QString, booking::UsedSlotMonthData> parsed;
    for (auto it = usedSlots.cbegin(); it != usedSlots.cend(); ++it) {
        try {
            // A day that does not read is missing from this map. Its reservations are then
            // reported as not locked, in addition to the problem added here.
            parsed.insert(it.key(), booking::UsedSlotMonthData::fromStoredMap(it.value()));
        } catch (const std::exception &e) {
            problems << QStringLiteral("used_slots/%1 does not read: %2").arg(it.key(), base::AppError::textOf(e));
        }
    }

    // Every holding reservation: its keys stored, its employees' time held by its own locks.
    QMap<QString, QSet<QString>> keysHeld;                  // day -> keys some holding reservation carries
    // Grouped by lock id and not by document id, because the locks carry just the former.
    QMap<QString, QMap<QString, QList<Span>>> spansByLock;  // day -> lock id -> spans
    for (const Held &h : holding) {
        // Taken from the stored map as it is, so this check works even for a day that could not be
        // parsed.
        const QVariantMap keys = usedSlots.value(h.day).value("keys").toMap();
        for (const QVariant &k : h.data.value("usedSlotKeys").toList()) {
            keysHeld[h.day].insert(k.toString());
            if (!keys.contains(k.toString()))
                problems << QStringLiteral("%1 (%2): its key %3 is not stored").arg(h.docId, h.status(), k.toString());
        }
        const QList<Span> spans = heldSpans(h.data, h.day);
        spansByLock[h.day][h.lockId] << spans;
        QList<Span> locked;
        // Just the reservation's own locks count. Time covered by another reservation's lock is
        // still reported as not locked.
        for (const auto &l : parsed.value(h.day).employeeLocks)
            if (l.reservationId == h.lockId) locked.append({l.employeeId, l.startMinute, l.endMinute});
        // Checks one direction, that all held time is locked. The loop over the days below checks
        // the other, that no lock goes beyond held time.
        for (const Span &s : spans)
            if (!covered(locked, s.owner, s.start, s.end))
                problems << QStringLiteral("%1 (%2): %3 %4-%5 is not locked")
                                .arg(h.docId, h.status(), s.owner, hm(s.start), hm(s.end));
    }

    for (auto day = parsed.cbegin(); day != parsed.cend(); ++day) {
        const QList<booking::UsedSlotEmployeeLock> &locks = day.value().employeeLocks;
        const QMap<QString, QList<Span>> dayLocks = spansByLock.value(day.key());
        // No lock without the reservation whose time it holds.
        for (const auto &l : locks) {
            // Tells a lock id without any reservation from one whose reservation holds other
            // times, which gives two different messages.
            const auto spans = dayLocks.constFind(l.reservationId);
            const QString lock = QStringLiteral("used_slots/%1: lock %2 (%3 %4-%5)")
                                     .arg(day.key(), l.lockId, l.employeeId, hm(l.startMinute), hm(l.endMinute));
            if (spans == dayLocks.constEnd()) problems << lock + QStringLiteral(" of no holding reservation");
            else if (!covered(*spans, l.employeeId, l.startMinute, l.endMinute))
                problems << lock + QStringLiteral(" beyond its reservation's time");
        }
        // No employee held by two reservations at once.
        for (qsizetype i = 0; i < locks.size(); ++i)
            for (qsizetype j = i + 1; j < locks.size(); ++j) {
                // Two ranges overlap when each starts before the other ends. 09:00-09:30 and
                // 09:30-10:00 do not, so bookings may follow each other directly. Locks of the
                // same reservation are not compared.
                const auto &a = locks[i], &b = locks[j];
                if (a.employeeId == b.employeeId && a.reservationId != b.reservationId && a.startMinute < b.endMinute &&
                    b.startMinute < a.endMinute)
                    problems << QStringLiteral("used_slots/%1: %2 held twice: %3 %4-%5 and %6 %7-%8")
                                    .arg(day.key(), a.employeeId, a.reservationId, hm(a.startMinute), hm(a.endMinute),
                                         b.reservationId, hm(b.startMinute), hm(b.endMinute));
            }
        // No key without its reservation.
        const QVariantMap stored = usedSlots.value(day.key());
        // Both maps are checked by their key names. A key passes when any holding reservation of
        // that day carries it.
        for (const char *field : {"keys", "k"})
            for (const QString &k : stored.value(field).toMap().keys())
                if (!keysHeld.value(day.key()).contains(k))
                    problems << QStringLiteral("used_slots/%1: %2 key %3 of no holding reservation")
                                    .arg(day.key(), field, k);
    }

    // Equipment: a reservation that holds a unit of an item needs the item for its whole length
    // (whatever step its keys were written at); at no quarter hour may more reservations need
    // an item than it has units, and no unit may lie beyond them.
    const QVariantMap equipment = catalog.value("equipment").toMap();
    QMap<QString, QMap<QString, QMap<int, QStringList>>> byQuarter;  // day -> item -> quarter -> reservations
    for (const Held &h : holding) {
        // A set, so an item counts once for a reservation however many slot keys it has for it.
        QSet<QString> items;
        for (const QVariant &v : h.data.value("usedSlotKeys").toList()) {
            const auto unit = equipmentUnit(v.toString());
            if (!unit) continue;
            items.insert(unit->first);
            // An item without a capacity counts as one unit, and so does one the catalogue does
            // not have.
            const int capacity = int(equipment.value(unit->first).toMap().value("capacity", 1).toLongLong());
            // Units count from 0, so with two dryers the units 0 and 1 are allowed and 2 is
            // reported.
            if (unit->second < 0 || unit->second >= capacity)
                problems << QStringLiteral("%1: equipment key %2 beyond the %3 units of %4")
                                .arg(h.docId, v.toString())
                                .arg(capacity)
                                .arg(unit->first);
        }
        const auto s = minuteOn(h.data.value("startAt"), h.day), t = minuteOn(h.data.value("endAt"), h.day);
        if (!s || !t) continue;
        // The start is rounded down to its quarter: 09:10 counts from 09:00. A reservation from
        // 09:00 to 10:00 fills the quarters 540, 555, 570 and 585, and the end is not included.
        for (const QString &item : items)
            for (int q = *s / 15 * 15; q < *t; q += 15) byQuarter[h.day][item][q] << h.docId;
    }
    for (auto day = byQuarter.cbegin(); day != byQuarter.cend(); ++day)
        for (auto item = day.value().cbegin(); item != day.value().cend(); ++item) {
            const int capacity = int(equipment.value(item.key()).toMap().value("capacity", 1).toLongLong());
            // Counts the reservations, whatever units their keys name. Two that share unit 0 of
            // two dryers stay within the capacity here, while a third one in the same quarter is
            // reported.
            for (auto q = item.value().cbegin(); q != item.value().cend(); ++q)
                if (q.value().size() > capacity)
                    problems << QStringLiteral("%1 %2: %3 needed by %4 reservations (%5), it has %6")
                                    .arg(day.key(), hm(q.key()), item.key())
                                    .arg(q.value().size())
                                    .arg(q.value().join(", "))
                                    .arg(capacity);
        }
    return problems;
}

// The seed comes first because it is what a caller needs to ask for the same draws again. The
// problems come before the log, which lists the setup and the steps that led to them.
QString RunResult::report(quint32 seed) const {
    QStringList lines;
    lines << QStringLiteral("seed %1: the stored state is wrong after step %2 (%3 succeeded, %4 refused)")
                 .arg(seed)
                 .arg(step)
                 .arg(succeeded)
                 .arg(refused);
    for (const QString &p : problems) lines << QStringLiteral("  problem: ") + p;
    lines << QStringLiteral("  the steps:");
    for (const QString &l : log) lines << QStringLiteral("    ") + l;
    return lines.join('\n');
}

RunResult runSeveralDesks(const RunOptions &options) {
    // Each call gets its own cloud, accounts and settings folder, all gone when it returns. The
    // result is a value and stays valid after that.
    Run run(options);
    return run.run();
}

}  // namespace severaldesks
