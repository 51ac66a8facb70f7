#pragma once

// The rows of the calendar's chat and consultation hubs, read from the live reservations: which
// reservations have a conversation the owner should see (active or archived), which
// consultations are open or finished today, their lines and their order (unread first, then
// the latest activity).

#include "features/calendar/common/global_reservation_doc.h"
#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar::detail {

struct DesktopActiveChatEntry {
    QString docId;
    QString reservationPath;  // "<cityCollection>/<businessId>/reservations_slots/<docId>"
    QString title;
    QString subtitle;
    int unread = 0;
    QDateTime lastActivityAt;
    QVariantMap data;

    friend bool operator==(const DesktopActiveChatEntry &, const DesktopActiveChatEntry &) = default;
};

// A stored time stamp as local time, a date-time unchanged, an integer as milliseconds since the
// epoch; anything else (texts too) none.
std::optional<QDateTime> readDateTime(const QVariant &value);
// The owner's unread count in "chat_unread": an integer, a truncated number or a text holding an
// integer; 0 otherwise.
int ownerUnreadCount(const QVariantMap &data);
bool isActiveConsultationStatus(const QString &status);
bool isCompletedConsultationStatus(const QString &status);

// One document's row of the chats hub (active or archived ones), none when it has no place there;
// `now` stands in for a missing time.
std::optional<DesktopActiveChatEntry> chatEntryOf(const GlobalReservationDoc &doc, const base::BusinessPath &business,
                                                  bool archived, const QDateTime &now);
// One document's row of the consultations hub; `now` decides "today" and stands in for a missing time.
std::optional<DesktopActiveChatEntry> consultationEntryOf(const GlobalReservationDoc &doc,
                                                          const base::BusinessPath &business, const QDateTime &now);
// The hub's order: unread first, then the latest activity; equal rows keep their order.
void sortChatRows(QList<DesktopActiveChatEntry> &rows);

// `docs` in the listener's order; `now` decides "today" and stands in for a missing time.
QList<DesktopActiveChatEntry> chatEntries(const QList<GlobalReservationDoc> &docs, const base::BusinessPath &business,
                                          bool archived, const QDateTime &now);
QList<DesktopActiveChatEntry> consultationEntriesFromGlobal(const QList<GlobalReservationDoc> &docs,
                                                            const base::BusinessPath &business, const QDateTime &now);
QList<DesktopActiveChatEntry> activeConsultationEntries(const QList<DesktopActiveChatEntry> &entries);
// Rows with unread messages (a number of conversations, not of messages).
int unreadChatCount(const QList<DesktopActiveChatEntry> &entries);

// The chats hub and its snack bars speak the local language for "sr", "bs" and "hr" and English
// for every other language code.
struct ChatHubTexts {
    QString title, active, archived, emptyActive, emptyArchived, archiveTooltip, restoreTooltip;
    QString archivedDone, restoredDone, undo, failed;
};
ChatHubTexts chatHubTexts(const QLocale &locale);

}  // namespace calendar::detail
