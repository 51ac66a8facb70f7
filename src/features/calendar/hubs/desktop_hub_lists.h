#pragma once

// The lists behind the calendar header's hub buttons (active chats, manual calls, consultations
// and the open ones among them) and the counts the buttons show. The screen asks for them on
// every rebuild; they are computed again only when the live reservations changed (a new
// listener version) or the date did (the call day and "finished today" follow midnight), and
// then only for the documents that changed: one live change on a busy calendar reads one
// document, not all of them.

#include "features/calendar/hubs/desktop_active_chat_entry.h"
#include "features/calendar/hubs/desktop_manual_call_entry.h"
#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace calendar {

class SlotGlobalListener;

namespace detail {

// What the hub buttons show: green counts and red unread numbers.
struct DesktopHubCounts {
    int manualCalls = 0;
    int consultations = 0;
    int consultationsUnread = 0;
    int healthCards = 0;
    int chats = 0;
    int chatsUnread = 0;

    friend bool operator==(const DesktopHubCounts &, const DesktopHubCounts &) = default;
};

class DesktopHubLists {
public:
    // Computes the four lists again when the listener's version or `now`'s day differs from the
    // last time; true when it did. A listener serving another business gives empty lists.
    bool refreshDerivedReservationViews(const SlotGlobalListener &listener, const base::BusinessPath &business,
                                        const QDateTime &now);
    // Forgets everything (another business): the next refresh computes.
    void reset();

    // From the lists, and the approval counts of the listener's version they were made from (read
    // from the listener when it moved on since).
    DesktopHubCounts counts(const SlotGlobalListener &listener) const;

    static QString dayKey(const QDate &day);
    // The chats of the listener's live reservations now (the chats hub follows them while open);
    // none while the listener serves another business.
    static QList<DesktopActiveChatEntry> liveChats(const SlotGlobalListener &listener,
                                                   const base::BusinessPath &business, bool archived,
                                                   const QDateTime &now);

    qint64 derivedVersion() const { return m_derivedVersion; }
    const std::optional<QString> &derivedDayKey() const { return m_derivedDayKey; }
    const QList<DesktopActiveChatEntry> &activeChats() const { return m_cachedActiveChats; }
    const QList<DesktopManualCallEntry> &manualCalls() const { return m_cachedManualCalls; }
    const QList<DesktopActiveChatEntry> &consultations() const { return m_cachedConsultations; }
    const QList<DesktopActiveChatEntry> &activeConsultations() const { return m_cachedActiveConsultations; }

private:
    // What one document gave the hubs, kept while the listener holds the same data object for it
    // (a changed document arrives as another object).
    struct DocRows {
        QVariantMap data;
        std::optional<DesktopActiveChatEntry> chat;
        std::optional<DesktopActiveChatEntry> consultation;
        bool callCandidate = false;
        std::optional<DesktopManualCallEntry> call;  // with the block it was made from
    };
    struct ApprovalWaits {
        QVariantMap data;
        bool consultation = false;
        bool healthCard = false;
    };

    qint64 m_derivedVersion = -1;
    std::optional<base::BusinessPath> m_derivedBusiness;
    QHash<QString, DocRows> m_rows;
    QHash<QString, ApprovalWaits> m_approvals;
    int m_pendingConsultations = 0;
    int m_pendingHealthCards = 0;
    std::optional<QString> m_derivedDayKey;
    QList<DesktopActiveChatEntry> m_cachedActiveChats;
    QList<DesktopManualCallEntry> m_cachedManualCalls;
    QList<DesktopActiveChatEntry> m_cachedConsultations;
    QList<DesktopActiveChatEntry> m_cachedActiveConsultations;
};

}  // namespace detail

}  // namespace calendar
