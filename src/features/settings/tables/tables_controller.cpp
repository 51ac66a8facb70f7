/*
 * Keeps the tables, locations, loading flag, error and location filter of one bound business and
 * notifies listeners when they change. bind() clears the old state through unbind(), has the
 * repository initialize the business and then calls subscribe(), whose callbacks fill the lists.
 * The write methods need a prior bind(), pass the work to the repository and leave m_tables and
 * m_locations alone; these change when the stream delivers a document. Renaming or deleting a
 * location also adjusts the filter once the write has succeeded.
 */
#include "features/settings/tables/tables_controller.h"

#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

namespace settings::tables {

// The repository is shared so that a running coroutine can hold it beyond the controller's
// lifetime.
TablesController::TablesController(docs::Firestore &firestore, QObject *parent)
    : platform::ChangeNotifier(parent),
      m_repository(std::make_shared<TablesRepository>(firestore)),
      m_micros([] { return QDateTime::currentMSecsSinceEpoch() * 1000; }) {}

TablesController::~TablesController() { dispose(); }

// The stream callbacks capture a bare this, so the subscription has to be removed before the
// controller goes away; the destructor relies on this call.
void TablesController::dispose() {
    m_subscription.remove();
    m_subscribed = false;
}

// Without a filter the whole list is returned. Otherwise both sides are trimmed and lowercased, so
// the filter "Terasa" also finds a table stored with " terasa ".
QList<TableDef> TablesController::filteredTables() const {
    const QString selected = m_selectedLocation.value_or(QString()).trimmed().toLower();
    if (selected.isEmpty()) return m_tables;
    QList<TableDef> out;
    for (const TableDef &t : m_tables)
        if (t.location.trimmed().toLower() == selected) out.append(t);
    return out;
}

void TablesController::setSelectedLocation(const std::optional<QString> &location) {
    const QString trimmed = location.value_or(QString()).trimmed();
    m_selectedLocation = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    notifyListeners();
}

// Leaves the loading flag set, so an unbound controller reads as loading rather than as empty. The
// filter goes too, since it names a location of the previous business.
QCoro::Task<> TablesController::unbind() {
    m_subscription.remove();
    m_subscribed = false;
    m_business = base::BusinessPath();
    m_loading = true;
    m_error.reset();
    m_tables.clear();
    m_locations.clear();
    m_selectedLocation.reset();
    notifyListeners();
    co_return;
}

void TablesController::subscribe() {
    m_subscription = m_repository->watchTablesDoc(
        m_business,
        [this](const TablesDoc &doc) {
            m_tables = doc.tables;
            m_locations = doc.locations;
            m_loading = false;
            m_error.reset();
            notifyListeners();
        },
        [this](const QString &text) {
            // An error leaves the last received tables and locations in place; the next document
            // clears it.
            m_loading = false;
            m_error = text;
            notifyListeners();
        });
    m_subscribed = true;
}

QCoro::Task<> TablesController::bind(base::BusinessPath business) {
    // Only a live subscription to the same business makes this a no-op. After a failed
    // initialization m_subscribed is false, so calling bind() again retries.
    if (m_subscribed && m_business == business) co_return;
    QPointer<TablesController> self(this);
    std::shared_ptr<TablesRepository> repo = m_repository;
    co_await unbind();
    // Listeners run during unbind() and could destroy the controller, so self is checked before
    // members are touched again.
    if (!self) co_return;
    m_business = business;
    m_loading = true;
    m_error.reset();
    m_tables.clear();
    notifyListeners();
    auto task = repo->ensureInitialized(business);
    const QString unknown = QStringLiteral("Nepoznata greška.");
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(task), platform::FailureText::Shown, unknown);
    if (!self || self->m_business != business) co_return;  // closed, or bound elsewhere meanwhile
    // m_business stays set here although nothing is subscribed, so requireBound() still passes
    // after this failure.
    if (failure) {
        m_loading = false;
        m_error = failure;
        notifyListeners();
        co_return;
    }
    subscribe();
}

// Returns a copy, so a write keeps its business even if bind() switches to another one during the
// wait. Inside the coroutines below, the exception reaches the caller when the task is awaited.
base::BusinessPath TablesController::requireBound() const {
    if (m_business.isEmpty())
        throw base::AppError::stateError(QStringLiteral("TablesController is not bound. Call bind() first."));
    return m_business;
}

QCoro::Task<> TablesController::addTable(NewTable table) {
    const base::BusinessPath business = requireBound();
    std::shared_ptr<TablesRepository> repo = m_repository;
    // The values are matched by position, so they must follow the order TableDef expects; swapping
    // the two guest counts would still compile. The id comes from milliseconds times 1000:
    // 1700000000123 becomes 1700000000123000.
    TableDef def{
        TableDef::newId(m_micros()), table.active,     table.shape, table.location, table.minGuests, table.maxGuests,
        table.description,           table.numberLabel};
    auto task = repo->upsertTable(business, def.normalized());
    co_await std::move(task);
}

QCoro::Task<> TablesController::updateTable(TableDef original, TableDef edited) {
    const base::BusinessPath business = requireBound();
    std::shared_ptr<TablesRepository> repo = m_repository;
    auto task = repo->updateTable(business, original, edited);
    co_await std::move(task);
}

QCoro::Task<> TablesController::deleteTable(QString tableId) {
    const base::BusinessPath business = requireBound();
    std::shared_ptr<TablesRepository> repo = m_repository;
    auto task = repo->deleteTable(business, tableId);
    co_await std::move(task);
}

QCoro::Task<> TablesController::setActive(QString tableId, bool active) {
    const base::BusinessPath business = requireBound();
    std::shared_ptr<TablesRepository> repo = m_repository;
    auto task = repo->setActive(business, active, tableId);
    co_await std::move(task);
}

QCoro::Task<> TablesController::addLocation(QString name) {
    const base::BusinessPath business = requireBound();
    std::shared_ptr<TablesRepository> repo = m_repository;
    auto task = repo->addLocation(business, name);
    co_await std::move(task);
}

QCoro::Task<> TablesController::renameLocation(QString oldName, QString newName) {
    const base::BusinessPath business = requireBound();
    QPointer<TablesController> self(this);
    std::shared_ptr<TablesRepository> repo = m_repository;
    auto task = repo->renameLocation(business, oldName, newName);
    co_await std::move(task);
    // self has to be tested first, because the other conditions read members. A write that throws
    // never gets here and leaves the filter as it was. With "Terasa" selected, renaming it to "
    // Vrt " moves the filter to "Vrt"; otherwise filteredTables() would go on matching the old
    // name.
    if (!self || !m_selectedLocation || !sameLocation(*m_selectedLocation, oldName)) co_return;
    const QString to = newName.trimmed();
    m_selectedLocation = to.isEmpty() ? std::nullopt : std::optional<QString>(to);
    notifyListeners();
}

QCoro::Task<> TablesController::deleteLocation(QString name, QString target) {
    const base::BusinessPath business = requireBound();
    QPointer<TablesController> self(this);
    std::shared_ptr<TablesRepository> repo = m_repository;
    auto task = repo->deleteLocation(business, name, target);
    co_await std::move(task);
    // Only a filter on the deleted location is dropped, which makes filteredTables() return the
    // whole list again; a filter on another location stays.
    if (!self || !m_selectedLocation || !sameLocation(*m_selectedLocation, name)) co_return;
    m_selectedLocation.reset();
    notifyListeners();
}

QCoro::Task<> TablesController::setLocationsOrder(QStringList names) {
    const base::BusinessPath business = requireBound();
    std::shared_ptr<TablesRepository> repo = m_repository;
    auto task = repo->setLocationsOrder(business, names);
    co_await std::move(task);
}

}  // namespace settings::tables
