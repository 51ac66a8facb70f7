#pragma once

// What the desktop calendar's hub buttons open and do: the chats hub with archiving and undo,
// the consultations (through the approval queue while approvals wait), the health-card queue,
// a reservation's chat, and the manual calls sheet with its stored marks. One per calendar
// screen; a closed screen ends whatever was under way silently.

#include "features/calendar/chat/owner_chat_archive_service.h"
#include "features/calendar/hubs/desktop_active_chat_entry.h"
#include "features/calendar/hubs/desktop_manual_call_entry.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace core {
class AppContext;
}

namespace calendar {

class SlotGlobalListener;
struct CalendarHeaderHubs;

namespace detail {

class DesktopHubLists;

class DesktopReservationHubs : public QObject {
    Q_OBJECT
public:
    // `screen` is the calendar screen: sheets open over its window, and they stop with it.
    DesktopReservationHubs(core::AppContext &context, QWidget *screen, QObject *parent = nullptr);

    // The business the screen shows and its layout.
    void setStore(base::BusinessPath business, bool dense);
    // What a manual-call entry's card does after the sheet closed: the calendar opens it.
    std::function<void(const ReservationBlock &)> onOpenReservation;

    // The header's hub buttons for the lists of the screen's last refresh: their counts, and
    // presses that open what each hub opens with those lists.
    CalendarHeaderHubs headerValues(const DesktopHubLists &lists);

    QCoro::Task<> openActiveChatsSheet();
    // True when the server took the change.
    QCoro::Task<bool> setChatArchived(DesktopActiveChatEntry entry, bool archived);
    // `consultations` and `activeConsultations` as the screen last computed them.
    QCoro::Task<> openConsultations(QList<DesktopActiveChatEntry> consultations,
                                    QList<DesktopActiveChatEntry> activeConsultations);
    QCoro::Task<> openConsultationsSheet(QList<DesktopActiveChatEntry> entries);
    QCoro::Task<> openHealthCards();
    QCoro::Task<> openChat(DesktopActiveChatEntry entry);
    QCoro::Task<> openManualCallsSheet(QList<DesktopManualCallEntry> entries);
    QCoro::Task<> setManualCallCompleted(QString reservationDocId, bool completed);

private:
    SlotGlobalListener &listener() const;

    core::AppContext &m_context;
    QPointer<QWidget> m_screen;
    base::BusinessPath m_business;
    bool m_dense = false;
    const OwnerChatArchiveService m_archive{};
};

}  // namespace detail

}  // namespace calendar
