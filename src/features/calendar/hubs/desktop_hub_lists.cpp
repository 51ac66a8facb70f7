/*
 * Derives the hub lists and their counts from the listener's live reservations and keeps them
 * between refreshes. A refresh walks the live documents, reuses the stored rows of those whose
 * data object is unchanged, and rebuilds the sorted lists from them. The counts are then read from
 * these lists, so a refresh has to come before them for the numbers to be up to date. The static
 * chat query keeps nothing and computes from the listener each time.
 */
#include "features/calendar/hubs/desktop_hub_lists.h"

#include "features/calendar/common/manual_call_rules.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/hubs/booking_approval_queue.h"
#include "shared/base/business_path.h"

namespace calendar::detail {

// Month and day are not padded, so 8 March 2025 gives "2025-3-8". That is enough for the equality
// test in the refresh, but such keys do not sort by date.
QString DesktopHubLists::dayKey(const QDate &day) {
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

namespace {

bool servesBusiness(const SlotGlobalListener &listener, const base::BusinessPath &business) {
    return listener.serves(business);
}

}  // namespace

QList<DesktopActiveChatEntry> DesktopHubLists::liveChats(const SlotGlobalListener &listener,
                                                         const base::BusinessPath &business, bool archived,
                                                         const QDateTime &now) {
    if (!servesBusiness(listener, business)) return {};
    return chatEntries(listener.activeDocs(), business, archived, now);
}

bool DesktopHubLists::refreshDerivedReservationViews(const SlotGlobalListener &listener,
                                                     const base::BusinessPath &business, const QDateTime &now) {
    const QString today = dayKey(now.date());
    // The business is not part of this test: after a switch with the same version and day, reset()
    // must come first or the old lists stay.
    if (m_derivedVersion == listener.version() && m_derivedDayKey == today) return false;
    // Another day or business: every row is made anew ("finished today", the call day).
    if (m_derivedDayKey != today || m_derivedBusiness != business) {
        m_rows.clear();
        m_approvals.clear();
    }
    const bool ours = servesBusiness(listener, business);
    // Lasting empty containers for the references below to bind to when the listener serves
    // another business; the loops then run over nothing and all lists and counts come out empty.
    static const QList<GlobalReservationDoc> noDocs;
    static const QList<ReservationBlock> noBlocks;
    static const QHash<QString, QVariantMap> noData;
    const QList<GlobalReservationDoc> &docs = ours ? listener.activeDocs() : noDocs;
    const QList<ReservationBlock> &blocks = ours ? listener.blocks() : noBlocks;
    const QDate callDay = manualCallTargetDay(now);
    // Built only once a call candidate turns up. It holds pointers into the blocks, so it must not
    // outlive this pass.
    std::optional<QHash<QString, const ReservationBlock *>> earliest;

    m_cachedActiveChats.clear();
    m_cachedManualCalls.clear();
    m_cachedConsultations.clear();
    for (const GlobalReservationDoc &doc : docs) {
        auto it = m_rows.find(doc.id);
        // This compares the identity of the shared map, not its contents, which costs the same for
        // a document of any size. The copy kept in the row holds the old object alive, so a new
        // one cannot take its address and pass for it.
        const bool fresh = it == m_rows.end() || !it->data.isSharedWith(doc.data);
        if (fresh) {
            DocRows rows;
            rows.data = doc.data;
            rows.chat = chatEntryOf(doc, business, false, now);
            rows.consultation = consultationEntryOf(doc, business, now);
            rows.callCandidate = isManualCallCandidate(doc);
            it = m_rows.insert(doc.id, std::move(rows));
        }
        if (it->chat) m_cachedActiveChats.append(*it->chat);
        if (it->consultation) m_cachedConsultations.append(*it->consultation);
        if (!it->callCandidate) continue;
        // A candidate's entry follows its earliest block, which the employees' list can change
        // without the document changing: compared each time, made again when it differs.
        if (!earliest) earliest = earliestBlocks(blocks);
        const ReservationBlock *first = earliest->value(doc.id);
        if (!first) {
            it->call.reset();
            continue;
        }
        // The call day needs no comparison here, since a new date has already emptied the rows. A
        // candidate without an entry is tried again on each pass, as its first block may have
        // moved onto the call day.
        if (fresh || !it->call || !(it->call->block == *first)) it->call = manualCallEntryOf(doc, *first, callDay);
        if (it->call) m_cachedManualCalls.append(*it->call);
    }
    sortChatRows(m_cachedActiveChats);
    sortChatRows(m_cachedConsultations);
    sortManualCalls(m_cachedManualCalls);
    m_cachedActiveConsultations = activeConsultationEntries(m_cachedConsultations);

    m_pendingConsultations = 0;
    m_pendingHealthCards = 0;
    const QHash<QString, QVariantMap> &dataById = ours ? listener.activeDataById() : noData;
    for (auto d = dataById.cbegin(); d != dataById.cend(); ++d) {
        auto it = m_approvals.find(d.key());
        if (it == m_approvals.end() || !it->data.isSharedWith(d.value()))
            it = m_approvals.insert(d.key(), {d.value(), waitsForApproval(d.value(), QStringLiteral("consultation")),
                                              waitsForApproval(d.value(), QStringLiteral("health_card"))});
        // The flags add as 0 or 1, so each total is the number of waiting documents.
        m_pendingConsultations += it->consultation;
        m_pendingHealthCards += it->healthCard;
    }
    // Documents gone from the listener leave with an occasional clearing.
    if (m_rows.size() > 2 * docs.size() + 64) m_rows.clear();
    // With 10 live documents the map may hold 84 entries, and the 85th empties it. Only reuse is
    // lost: the lists and totals are already made, and the next refresh fills the map again.
    if (m_approvals.size() > 2 * dataById.size() + 64) m_approvals.clear();

    m_derivedVersion = listener.version();
    m_derivedDayKey = today;
    m_derivedBusiness = business;
    return true;
}

// The day key becomes empty again, which equals no date, so the next refresh cannot return early.
void DesktopHubLists::reset() { *this = DesktopHubLists(); }

DesktopHubCounts DesktopHubLists::counts(const SlotGlobalListener &listener) const {
    DesktopHubCounts c;
    // When the listener has moved on, only the approval numbers are read afresh; the chat, call
    // and consultation numbers stay those of the last refresh.
    const bool current = m_derivedVersion == listener.version();
    const int pendingConsultations =
        current ? m_pendingConsultations : bookingApprovalPendingCount(listener, QStringLiteral("consultation"));
    c.manualCalls = manualCallsToCall(m_cachedManualCalls);
    // Waiting approvals and open consultations are added up: 2 waiting and 3 open show as 5.
    c.consultations = pendingConsultations + int(m_cachedActiveConsultations.size());
    c.consultationsUnread = unreadChatCount(m_cachedActiveConsultations);
    c.healthCards =
        current ? m_pendingHealthCards : bookingApprovalPendingCount(listener, QStringLiteral("health_card"));
    c.chats = int(m_cachedActiveChats.size());
    c.chatsUnread = unreadChatCount(m_cachedActiveChats);
    return c;
}

}  // namespace calendar::detail
