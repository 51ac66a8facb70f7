/*
 * Runs each change to one reservation as a coroutine that starts a write, awaits it through
 * platform::failureOf and returns the failure text, or nothing on success. Most writes go through
 * OwnerReservationsRepo from the context, while work allocations use
 * OwnerReservationServerMutations. Status changes first pass through writeStatus, which picks the
 * repository call. The object holds only the context, business and document id, and the static
 * functions word results for the screens.
 */
#include "features/calendar/details/owner_reservation_actions.h"

#include "core/app_context.h"
#include "features/calendar/chat/owner_chat_client_page.h"
#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/business_docs.h"

namespace calendar {

namespace {

// Parameters are taken by value because a coroutine's frame keeps copies of values but only the
// address behind a reference, and the caller may be gone before the write ends. Failures are not
// handled here; they reach the caller through its await.
QCoro::Task<> writeStatus(core::AppContext *ctx, base::BusinessPath business, QString docId, QString from, QString to,
                          std::optional<QString> reason) {
    OwnerReservationsRepo &repo = ctx->get<OwnerReservationsRepo>();
    // The first two branches look only at the target, so cancelling a finished reservation is
    // still a cancellation, whatever `from` says.
    if (to == QLatin1String("cancelled")) {
        // A missing reason becomes an empty string. Keeping it in a local makes it last across the
        // await, which a temporary inside the call would not.
        const QString why = reason.value_or(QString());
        auto cancel = repo.cancelReservation(business, why, docId);
        co_await std::move(cancel);
    } else if (to == QLatin1String("denied")) {
        auto deny = repo.denyReservation(business, docId);
        co_await std::move(deny);
    } else if (from == QLatin1String("done") && to == QLatin1String("confirmed")) {
        // Only done to confirmed counts as reopening; done to another status that is neither
        // cancelled nor denied takes the plain write below.
        auto reopen = repo.reopenTodayFinishedReservation(business, docId);
        co_await std::move(reopen);
    } else {
        // Passes `from` along as well as `to`, so the repository gets the status the screen
        // started from.
        auto write = repo.setReservationStatus(business, docId, from, to);
        co_await std::move(write);
    }
}

}  // namespace

// Keeps a pointer to the context without owning it, so the context must outlive this object and
// the writes it starts.
OwnerReservationActions::OwnerReservationActions(core::AppContext &context, base::BusinessPath business, QString docId)
    : m_context(&context), m_business(std::move(business)), m_docId(std::move(docId)) {}

QString OwnerReservationActions::reservationPath() const {
    return base::BusinessDocs::reservation(m_business, m_docId);
}

QCoro::Task<std::optional<QString>> OwnerReservationActions::changeStatus(QString from, QString to,
                                                                          std::optional<QString> reason) const {
    // The members are copied into writeStatus's own parameters, so the running write doesn't
    // depend on this object. The reason matters only for a cancellation.
    auto write = writeStatus(m_context, m_business, m_docId, from, to, reason);
    // Awaiting through failureOf gives the failure as a text, so callers test the returned
    // optional instead of catching.
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure;
}

QCoro::Task<std::optional<QString>> OwnerReservationActions::removeBlock() const {
    // The members are copied to locals before the first suspension. They then live in the
    // coroutine frame, and nothing after the await touches this object, which may be gone by then.
    // The other methods that make such copies rely on the same rule, so keep member access above
    // the await.
    core::AppContext *ctx = m_context;
    const base::BusinessPath business = m_business;
    const QString docId = m_docId;
    auto write = ctx->get<OwnerReservationsRepo>().deleteBlockedReservation(business, docId);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure;
}

QCoro::Task<std::optional<QString>> OwnerReservationActions::moveWhole(ReservationBlock block,
                                                                       EmployeeMini target) const {
    core::AppContext *ctx = m_context;
    const base::BusinessPath business = m_business;
    const QString docId = m_docId;
    // A whole move passes the target's colour along with id and name, while moveSegment passes
    // only id and name. The order is colour, id, name here, so check it against the repository
    // when changing either call.
    auto write = ctx->get<OwnerReservationsRepo>().moveWholeSegmentedReservationToEmployee(
        block, business, docId, target.color, target.id, target.displayName);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure;
}

QCoro::Task<std::optional<QString>> OwnerReservationActions::moveSegment(ReservationBlock block,
                                                                         EmployeeMini target) const {
    core::AppContext *ctx = m_context;
    const base::BusinessPath business = m_business;
    const QString docId = m_docId;
    auto write = ctx->get<OwnerReservationsRepo>().moveReservationSegmentToEmployee(block, business, docId, target.id,
                                                                                    target.displayName);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure;
}

QCoro::Task<std::optional<QString>> OwnerReservationActions::editSegmentDuration(int newDurationMin, int slotPeriodMin,
                                                                                 SegmentAddress segment) const {
    core::AppContext *ctx = m_context;
    const base::BusinessPath business = m_business;
    const QString docId = m_docId;
    // The new duration comes before the slot period and both are plain ints, so swapping them
    // would still compile.
    auto write = ctx->get<OwnerReservationsRepo>().editSegmentedReservationSegmentDuration(
        business, newDurationMin, slotPeriodMin, docId, segment);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure;
}

QCoro::Task<std::optional<QString>> OwnerReservationActions::setWorkAllocations(
    QList<ReservationWorkAllocation> allocations) const {
    const base::BusinessPath business = m_business;
    const QString docId = m_docId;
    QList<QVariantMap> maps;
    // Keeps the order of the allocations. An empty list is still sent, as an empty list of maps.
    for (const ReservationWorkAllocation &a : allocations) maps.append(a.toMap());
    // A local in the coroutine frame, so it stays alive until the awaited write has finished.
    const OwnerReservationServerMutations mutations;
    auto write = mutations.setWorkAllocations(business, docId, maps);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure;
}

QCoro::Task<std::optional<QString>> OwnerReservationActions::saveInventory(
    QList<settings::ReservationInventoryEntry> entries) const {
    // `entries` is a by-value parameter, so the list lives in this frame for as long as the write
    // is awaited.
    auto write = m_context->get<OwnerReservationsRepo>().saveReservationInventory(m_business, m_docId, entries);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure;
}

QCoro::Task<std::optional<QString>> OwnerReservationActions::updateServices(
    QList<booking::ServicePick> services) const {
    core::AppContext *ctx = m_context;
    const base::BusinessPath business = m_business;
    const QString docId = m_docId;
    // Sends the list of picks it was given in a single call; `services` too stays alive in the
    // frame during the await.
    auto write = ctx->get<OwnerReservationsRepo>().updateReservationServices(business, docId, services);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure;
}

QWidget *OwnerReservationActions::makeClientPage(const QString &clientId) const {
    // The client book offers its page through the context (it reads the calendar itself).
    const OwnerChatClientPageMaker *maker = m_context->find<OwnerChatClientPageMaker>();
    // Covers both a context with no maker and a maker whose function is not set. Callers must
    // handle the null page.
    if (!maker || !maker->make) return nullptr;
    return maker->make(*m_context, m_business, clientId);
}

QString OwnerReservationActions::failedText(const QString &failure) { return QString::fromUtf8("Greška: ") + failure; }

QString OwnerReservationActions::movedWholeText(const QString &employeeName) {
    return QString::fromUtf8("Kompletna usluga je premještena na ") + employeeName + QLatin1Char('.');
}

QString OwnerReservationActions::movedSegmentText(const QString &employeeName) {
    return QString::fromUtf8("Segment je premješten na ") + employeeName + QLatin1Char('.');
}

QString OwnerReservationActions::segmentPlanSavedText() { return QString::fromUtf8("Plan segmenata je ažuriran."); }

// Takes the result of setWorkAllocations as it is. The optional itself is tested, not its text, so
// an empty failure text still reads as not saved.
QString OwnerReservationActions::workAllocationText(const std::optional<QString> &failure) {
    return failure ? QStringLiteral("Podjela rada nije sačuvana: ") + *failure
                   : QString::fromUtf8("Podjela rada je sačuvana.");
}

QString OwnerReservationActions::inventorySavedText() { return QStringLiteral("Inventory je sačuvan."); }

QString OwnerReservationActions::noInventoryText() {
    return QStringLiteral("Za ovu rezervaciju nema inventory sablona.");
}

// The one message here with an English form; the others come in a single language.
QString OwnerReservationActions::servicesSavedText(bool english) {
    return english ? QStringLiteral("Reservation updated successfully.")
                   : QString::fromUtf8("Rezervacija je uspješno uređena.");
}

QString OwnerReservationActions::noOtherEmployeeText() { return QStringLiteral("Nema drugog dostupnog zaposlenog."); }

}  // namespace calendar
