#include "features/calendar/hubs/desktop_hub_lists.h"

#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/hubs/booking_approval_queue.h"
#include "shared/base/business_path.h"

namespace calendar::detail {

QString DesktopHubLists::dayKey(const QDate &day) {
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

namespace {

bool servesBusiness(const SlotGlobalListener &listener, const base::BusinessPath &business) {
    return listener.cityCollection() == business.cityCollection() && listener.businessId() == business.businessId();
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
    if (m_derivedVersion == listener.version() && m_derivedDayKey == today) return false;
    const bool ours = servesBusiness(listener, business);
    const QList<GlobalReservationDoc> docs = ours ? listener.activeDocs() : QList<GlobalReservationDoc>();
    const QList<ReservationBlock> blocks = ours ? listener.blocks() : QList<ReservationBlock>();
    m_cachedActiveChats = chatEntries(docs, business, false, now);
    m_cachedManualCalls = manualCallEntries(docs, blocks, now);
    m_cachedConsultations = consultationEntriesFromGlobal(docs, business, now);
    m_cachedActiveConsultations = activeConsultationEntries(m_cachedConsultations);
    m_derivedVersion = listener.version();
    m_derivedDayKey = today;
    return true;
}

void DesktopHubLists::reset() { *this = DesktopHubLists(); }

DesktopHubCounts DesktopHubLists::counts(const SlotGlobalListener &listener) const {
    DesktopHubCounts c;
    c.manualCalls = manualCallsToCall(m_cachedManualCalls);
    c.consultations =
        bookingApprovalPendingCount(listener, QStringLiteral("consultation")) + int(m_cachedActiveConsultations.size());
    c.consultationsUnread = unreadChatCount(m_cachedActiveConsultations);
    c.healthCards = bookingApprovalPendingCount(listener, QStringLiteral("health_card"));
    c.chats = int(m_cachedActiveChats.size());
    c.chatsUnread = unreadChatCount(m_cachedActiveChats);
    return c;
}

}  // namespace calendar::detail
