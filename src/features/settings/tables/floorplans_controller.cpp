/*
 * Keeps live lists of one business's floor plans and zones and passes edits on to a shared
 * repository. bind() has to come first: it stores the business path and starts two watches, whose
 * callbacks turn documents into rows and notify the listeners. Writes leave the lists alone; a
 * change shows once a watch delivers it. The operations are coroutines that look at the controller
 * through a QPointer after suspending, since it may be deleted meanwhile. Simple writes go through
 * recorded() and run(); those whose caller must react to a failure record it and rethrow.
 */
#include "features/settings/tables/floorplans_controller.h"

#include "platform/desktop/clock.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <algorithm>

namespace settings::tables {

namespace {

// What a failure that is no std::exception reads as.
QString unknownError() { return QStringLiteral("Nepoznata greška."); }

QString failureText(std::exception_ptr error) { return platform::errorText(error, unknownError()); }

// One error for both ways of refusing an unbound call: requireBound() throws it, recordedUnbound()
// stores its text.
base::AppError notBound() { return base::AppError::stateError(QStringLiteral("FloorplansController not bound.")); }

}  // namespace

FloorplansController::FloorplansController(docs::Firestore &firestore, QObject *parent)
    : FloorplansController(std::make_shared<FloorplansRepository>(firestore), parent) {}

FloorplansController::FloorplansController(std::shared_ptr<FloorplansRepository> repository, QObject *parent)
    : platform::ChangeNotifier(parent), m_repository(std::move(repository)) {}

// The watch callbacks capture a bare `this`, so both watches must end before the members they
// write to are destroyed.
FloorplansController::~FloorplansController() { dispose(); }

// Whole minutes since the stamp choose the form. 119 seconds count as 1 minute and read "upravo
// sad", 125 minutes read "2 h", and 1440 minutes make 24 hours and so a padded date such as
// "05.03.2024". A missing or invalid time gives an empty string, for which the list page shows no
// chip.
QString FloorplansController::fmtUpdated(const std::optional<docs::Timestamp> &stamp, const QDateTime &now) {
    if (!stamp) return {};
    const QDateTime at = stamp->toDateTime();
    if (!at.isValid() || !now.isValid()) return {};
    // Integer division drops the remainder. A stamp later than `now` gives zero or less and falls
    // into the first case below.
    const qint64 minutes = (now.toMSecsSinceEpoch() - at.toMSecsSinceEpoch()) / 60000;
    if (minutes < 2) return QStringLiteral("upravo sad");
    if (minutes < 60) return QStringLiteral("%1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24) return QStringLiteral("%1 h").arg(hours);
    // Only the date depends on the time zone; the difference above is taken between absolute
    // times.
    const QDate day = at.toLocalTime().date();
    return QStringLiteral("%1.%2.%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

void FloorplansController::requireBound() const {
    if (m_business.isEmpty()) throw notBound();
}

// True tells the caller to stop: the failure is already recorded and the listeners are notified.
bool FloorplansController::recordedUnbound() {
    if (!m_business.isEmpty()) return false;
    record(notBound().text());
    return true;
}

// Splits `next` into plans not shown before and plans already shown, then sorts the second group
// by its old places. With A, B shown and C, B, A coming in, the result is C, A, B. Row contents
// come from `next`, so a plan missing there disappears, and with nothing shown yet the order of
// `next` stands.
QList<FloorplanMini> FloorplansController::keepingOrder(const QList<FloorplanMini> &shown,
                                                        const QList<FloorplanMini> &next) {
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < shown.size(); ++i) place.insert(shown.at(i).id, i);
    QList<FloorplanMini> fresh, kept;
    for (const FloorplanMini &f : next) (place.contains(f.id) ? kept : fresh).append(f);
    // Each id in `kept` was found in `place`, so value() does not fall back to its default of 0
    // here.
    std::stable_sort(kept.begin(), kept.end(), [&](const FloorplanMini &a, const FloorplanMini &b) {
        return place.value(a.id) < place.value(b.id);
    });
    return fresh + kept;
}

// Leaves the lists and the loading flag as they are. The text stays until a watch delivers or
// bind() runs again.
void FloorplansController::record(const QString &text) {
    m_error = text;
    notifyListeners();
}

void FloorplansController::bind(const base::BusinessPath &business) {
    m_business = business;
    // The old watches end before the state is reset, so that a late delivery for the previous
    // business cannot fill the lists cleared below.
    m_floorplansSub.remove();
    m_zonesSub.remove();
    m_loading = true;
    m_error.reset();
    // An empty list also resets the order: keepingOrder() then treats the whole first delivery as
    // new and leaves it in stored order.
    m_floorplans.clear();
    m_zones.clear();
    notifyListeners();
    // Runs on its own; the watches below start without waiting for it.
    platform::startDetached(m_repository->ensureListDoc(business), QStringLiteral("Creating the floor plans document"));
    // Shared by both watches. Rows already delivered stay in the lists, but the loading flag must
    // fall, or the page would go on showing its progress circle instead of the error.
    auto onError = [this](const QString &text) {
        m_loading = false;
        m_error = text;
        notifyListeners();
    };
    m_floorplansSub = m_repository->watchFloorplans(
        business,
        [this](const QList<FloorplanMiniDoc> &docs) {
            // One clock reading serves the whole delivery. The texts are fixed here and do not age
            // until the next delivery computes them again.
            const QDateTime now = platform::Clock::now();
            QList<FloorplanMini> rows;
            for (const FloorplanMiniDoc &d : docs)
                rows.append({d.id, d.name, d.type, d.active, d.tableCount, fmtUpdated(d.updatedAt, now)});
            // m_floorplans still holds the previous rows at this point, and they supply the order.
            m_floorplans = keepingOrder(m_floorplans, rows);
            // The first delivery of either watch ends loading, and each delivery clears the last
            // error, including one recorded by an operation.
            m_loading = false;
            m_error.reset();
            notifyListeners();
        },
        onError);
    m_zonesSub = m_repository->watchZones(
        business,
        [this](const QList<ZoneMiniDoc> &docs) {
            QList<ZoneMini> rows;
            for (const ZoneMiniDoc &d : docs) rows.append({d.id, d.name, d.active, d.defaultFloorplanId, d.rulesCount});
            m_zones = rows;
            m_loading = false;
            m_error.reset();
            notifyListeners();
        },
        onError);
}

// Stops the watches but not the operations under way. The list page calls this from its destructor
// and the controller's own destructor calls it again, so it must stay repeatable.
void FloorplansController::dispose() {
    m_floorplansSub.remove();
    m_zonesSub.remove();
}

// The operations share one shape: check the binding, run, record a failure. The repository is
// held by the frame so that it outlives a controller closed while the write is on its way.
QCoro::Task<> FloorplansController::recorded(Op op, bool flag, QString id, QString text) {
    if (recordedUnbound()) co_return;
    QPointer<FloorplansController> self(this);
    // The repository and the path are copied into run() while the controller is certain to exist;
    // the write itself does not read the controller.
    auto running = run(m_repository, m_business, op, flag, id, text);
    const QString unknown = unknownError();
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(running), platform::FailureText::Shown, unknown);
    // `self` is null if the controller was deleted during the write; the failure text is then
    // dropped.
    if (failure && self) self->record(*failure);
}

// Static and given its arguments by value, so that it can finish without a controller. `flag`
// matters only to the two switching operations and `text` only to the two renames, where it is the
// new name.
QCoro::Task<> FloorplansController::run(std::shared_ptr<FloorplansRepository> repo, base::BusinessPath business, Op op,
                                        bool flag, QString id, QString text) {
    switch (op) {
    case Op::RenameFloorplan: {
        auto task = repo->renameFloorplan(business, id, text);
        co_await std::move(task);
        break;
    }
    case Op::DuplicateFloorplan: {
        auto task = repo->duplicateFloorplan(business, id);
        co_await std::move(task);
        break;
    }
    case Op::DeleteFloorplan: {
        auto task = repo->deleteFloorplan(business, id);
        co_await std::move(task);
        break;
    }
    case Op::SetFloorplanActive: {
        auto task = repo->setFloorplanActive(business, flag, id);
        co_await std::move(task);
        break;
    }
    case Op::RenameZone: {
        // The name goes before the id here, the reverse of renameFloorplan() above. Both are
        // strings, so the compiler would not notice a swap.
        auto task = repo->renameZone(business, text, id);
        co_await std::move(task);
        break;
    }
    case Op::DeleteZone: {
        auto task = repo->deleteZone(business, id);
        co_await std::move(task);
        break;
    }
    case Op::SetZoneActive: {
        auto task = repo->setZoneActive(business, flag, id);
        co_await std::move(task);
        break;
    }
    }
}

QCoro::Task<std::optional<QString>> FloorplansController::createFloorplan(QString name, FloorplanType type) {
    if (recordedUnbound()) co_return std::nullopt;
    QPointer<FloorplansController> self(this);
    std::shared_ptr<FloorplansRepository> repo = m_repository;
    auto task = repo->createFloorplan(m_business, name, type);
    const QString unknown = unknownError();
    // The outcome carries either side as data, so a failure does not throw out of this coroutine;
    // it is recorded below.
    const platform::Outcome<QString> created =
        co_await platform::outcomeOf(std::move(task), platform::FailureText::Shown, unknown);
    if (created.failure && self) self->record(*created.failure);
    co_return std::optional<QString>(created.value);
}

// The binding check is inside the try block, so an unbound call is recorded and rethrown just like
// a failed write.
QCoro::Task<> FloorplansController::saveFloorplan(QString floorplanId, QVariantMap floorplan) {
    QPointer<FloorplansController> self(this);
    std::shared_ptr<FloorplansRepository> repo = m_repository;
    std::exception_ptr failure;
    try {
        requireBound();
        auto task = repo->saveFloorplanDoc(m_business, floorplanId, floorplan);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Recording needs a living controller, rethrowing does not: the awaiting caller gets the
    // original exception either way.
    if (failure) {
        if (self) self->record(failureText(failure));
        std::rethrow_exception(failure);
    }
}

// This and the wrappers below only choose the Op and fill its unused arguments with false or an
// empty string.
QCoro::Task<> FloorplansController::renameFloorplan(QString floorplanId, QString name) {
    co_await recorded(Op::RenameFloorplan, false, std::move(floorplanId), std::move(name));
}
QCoro::Task<> FloorplansController::duplicateFloorplan(QString floorplanId) {
    co_await recorded(Op::DuplicateFloorplan, false, std::move(floorplanId), QString());
}
QCoro::Task<> FloorplansController::deleteFloorplan(QString floorplanId) {
    co_await recorded(Op::DeleteFloorplan, false, std::move(floorplanId), QString());
}
QCoro::Task<> FloorplansController::setFloorplanActive(bool active, QString floorplanId) {
    co_await recorded(Op::SetFloorplanActive, active, std::move(floorplanId), QString());
}
QCoro::Task<> FloorplansController::renameZone(QString zoneId, QString name) {
    co_await recorded(Op::RenameZone, false, std::move(zoneId), std::move(name));
}
QCoro::Task<> FloorplansController::deleteZone(QString zoneId) {
    co_await recorded(Op::DeleteZone, false, std::move(zoneId), QString());
}
QCoro::Task<> FloorplansController::setZoneActive(bool active, QString zoneId) {
    co_await recorded(Op::SetZoneActive, active, std::move(zoneId), QString());
}

QCoro::Task<std::optional<QString>> FloorplansController::createZone(std::optional<QString> defaultFloorplanId,
                                                                     QString name, qint64 order) {
    if (recordedUnbound()) co_return std::nullopt;
    QPointer<FloorplansController> self(this);
    std::shared_ptr<FloorplansRepository> repo = m_repository;
    auto task = repo->createZone(m_business, defaultFloorplanId, name, order);
    const QString unknown = unknownError();
    const platform::Outcome<QString> created =
        co_await platform::outcomeOf(std::move(task), platform::FailureText::Shown, unknown);
    if (created.failure && self) self->record(*created.failure);
    co_return std::optional<QString>(created.value);
}

QCoro::Task<std::optional<FloorplanDoc>> FloorplansController::getFloorplanDoc(QString floorplanId) {
    if (recordedUnbound()) co_return std::nullopt;
    QPointer<FloorplansController> self(this);
    std::shared_ptr<FloorplansRepository> repo = m_repository;
    auto task = repo->getFloorplan(m_business, floorplanId);
    const QString unknown = unknownError();
    platform::Outcome<std::optional<FloorplanDoc>> read =
        co_await platform::outcomeOf(std::move(task), platform::FailureText::Shown, unknown);
    if (read.failure && self) self->record(*read.failure);
    // Two levels of optional become one: an outcome without a value and a read that yielded no
    // plan both return nullopt.
    co_return read.value ? std::move(*read.value) : std::nullopt;
}

// The binding is checked before the try block, so an unbound call throws to the awaiting caller
// without passing through record().
QCoro::Task<QList<ZoneDocRepo>> FloorplansController::getZones() {
    requireBound();
    QPointer<FloorplansController> self(this);
    std::shared_ptr<FloorplansRepository> repo = m_repository;
    QList<ZoneDocRepo> zones;
    std::exception_ptr failure;
    try {
        auto task = repo->getZones(m_business);
        zones = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) self->record(failureText(failure));
        std::rethrow_exception(failure);
    }
    co_return zones;
}

QCoro::Task<> FloorplansController::saveZones(QList<ZoneDocRepo> zones) {
    requireBound();
    QPointer<FloorplansController> self(this);
    std::shared_ptr<FloorplansRepository> repo = m_repository;
    QList<QVariantMap> maps;
    // The zones are turned into maps before the try block, so only the write's own failures are
    // recorded.
    for (const ZoneDocRepo &z : zones) maps.append(z.toMap());
    std::exception_ptr failure;
    try {
        auto task = repo->saveZones(m_business, maps);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) self->record(failureText(failure));
        std::rethrow_exception(failure);
    }
}

// Returns the repository's merge result to the editor; like saveFloorplan(), it records and
// rethrows a failure, an unbound controller included.
QCoro::Task<FloorplanMerge> FloorplansController::saveFloorplanEdits(QString floorplanId, FloorplanBase base,
                                                                     QVariantMap ours) {
    QPointer<FloorplansController> self(this);
    std::shared_ptr<FloorplansRepository> repo = m_repository;
    FloorplanMerge merged;
    std::exception_ptr failure;
    try {
        requireBound();
        auto task = repo->saveFloorplanEdits(m_business, floorplanId, base, ours);
        merged = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) self->record(failureText(failure));
        std::rethrow_exception(failure);
    }
    co_return merged;
}

QCoro::Task<ZoneMerge> FloorplansController::saveZoneEdit(ZoneDocRepo base, ZoneDocRepo ours) {
    QPointer<FloorplansController> self(this);
    std::shared_ptr<FloorplansRepository> repo = m_repository;
    ZoneMerge merged;
    std::exception_ptr failure;
    try {
        requireBound();
        // Both versions go along, the one the edit started from and the edited one, as the
        // repository's merge takes the two.
        auto task = repo->saveZoneEdit(m_business, base.toMap(), ours.toMap());
        merged = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) self->record(failureText(failure));
        std::rethrow_exception(failure);
    }
    co_return merged;
}

}  // namespace settings::tables
