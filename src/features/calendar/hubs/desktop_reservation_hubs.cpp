/*
 * Connects the calendar header's hub buttons to the sheets they open and carries out what is
 * chosen there. headerValues packs the counts and one callback per button; a press starts a
 * coroutine that builds a sheet and waits on its showing. Choices inside a sheet come back through
 * guarded callbacks to open a chat, archive it, open a reservation or store a call mark. The
 * business from setStore is used by the sheets and writes, so it has to be set before any of them
 * starts.
 */
#include "features/calendar/hubs/desktop_reservation_hubs.h"

#include "core/app_context.h"
#include "features/calendar/chat/owner_reservation_chat_sheet.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/day/calendar_header_strip.h"
#include "features/calendar/hubs/booking_approval_queue.h"
#include "features/calendar/hubs/booking_approval_queue_sheet.h"
#include "features/calendar/hubs/desktop_chats_hub_sheet.h"
#include "features/calendar/hubs/desktop_consultations_sheet.h"
#include "features/calendar/hubs/desktop_hub_lists.h"
#include "features/calendar/hubs/manual_calls_sheet.h"
#include "platform/desktop/clock.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "shared/base/business_path.h"

namespace calendar::detail {

namespace {

// Free coroutines over values: what the sheets' callbacks start.
QCoro::Task<> openChatOf(QPointer<DesktopReservationHubs> hubs, DesktopActiveChatEntry entry) {
    // The guard is tested as the coroutine starts, since a sheet's callback can fire after the
    // hubs object is gone; the request is then dropped silently.
    if (!hubs) co_return;
    auto opening = hubs->openChat(std::move(entry));
    co_await std::move(opening);
}

QCoro::Task<> archiveOf(QPointer<DesktopReservationHubs> hubs, DesktopActiveChatEntry entry, bool archived) {
    if (!hubs) co_return;
    auto archiving = hubs->setChatArchived(std::move(entry), archived);
    co_await std::move(archiving);
}

QCoro::Task<> consultationsOf(QPointer<DesktopReservationHubs> hubs, QList<DesktopActiveChatEntry> entries) {
    if (!hubs) co_return;
    auto opening = hubs->openConsultationsSheet(std::move(entries));
    co_await std::move(opening);
}

// Takes the store as a pointer and the rest by value, so it needs no hubs object, but the store
// must last until the write ends.
QCoro::Task<> storeMark(docs::Firestore *firestore, base::BusinessPath business, QString id, bool completed) {
    auto write = setManualCallCompleted(*firestore, std::move(business), std::move(id), completed);
    co_await std::move(write);
}

}  // namespace

DesktopReservationHubs::DesktopReservationHubs(core::AppContext &context, QWidget *screen, QObject *parent)
    : QObject(parent), m_context(context), m_screen(screen) {}

// Sheets that are already open keep the business they were given; the new one counts for whatever
// is opened or written from here on.
void DesktopReservationHubs::setStore(base::BusinessPath business, bool dense) {
    m_business = std::move(business);
    m_dense = dense;
}

CalendarHeaderHubs DesktopReservationHubs::headerValues(const DesktopHubLists &lists) {
    const DesktopHubCounts counts = lists.counts(listener());
    CalendarHeaderHubs hubs;
    hubs.manualCalls = counts.manualCalls;
    hubs.consultations = counts.consultations;
    hubs.consultationsUnread = counts.consultationsUnread;
    hubs.healthCards = counts.healthCards;
    hubs.chats = counts.chats;
    hubs.chatsUnread = counts.chatsUnread;
    // The header keeps these callbacks and may outlive this object, so they hold a guarded pointer
    // instead of the bare one.
    QPointer<DesktopReservationHubs> self(this);
    // The callbacks own copies of the lists as they are now, so a later refresh cannot change them
    // under a press. To offer newer rows, the header has to be given new values.
    const QList<DesktopManualCallEntry> calls = lists.manualCalls();
    const QList<DesktopActiveChatEntry> consultations = lists.consultations();
    const QList<DesktopActiveChatEntry> open = lists.activeConsultations();
    hubs.onManualCalls = [self, calls] {
        if (self) platform::startDetached(self->openManualCallsSheet(calls), QStringLiteral("Open manual calls sheet"));
    };
    hubs.onConsultations = [self, consultations, open] {
        if (self)
            platform::startDetached(self->openConsultations(consultations, open), QStringLiteral("Open consultations"));
    };
    // This button and the chats button carry no list: their sheets are given the listener when
    // pressed, so what they show does not depend on when the header was built.
    hubs.onHealthCards = [self] {
        if (self) platform::startDetached(self->openHealthCards(), QStringLiteral("Open health cards"));
    };
    hubs.onChats = [self] {
        if (self) platform::startDetached(self->openActiveChatsSheet(), QStringLiteral("Open active chats sheet"));
    };
    return hubs;
}

SlotGlobalListener &DesktopReservationHubs::listener() const { return m_context.get<SlotGlobalListener>(); }

QCoro::Task<> DesktopReservationHubs::openActiveChatsSheet() {
    if (!m_screen) co_return;
    QPointer<DesktopReservationHubs> self(this);
    // The language is the locale's, taken once as the hub opens.
    DesktopChatsHubSheet::Actions actions;
    // The sheet's callbacks cannot wait for a result, so the work runs detached. The entry is
    // copied into the coroutine's own parameters, because the reference is good only during the
    // call.
    actions.setArchived = [self](const DesktopActiveChatEntry &entry, bool archived) {
        platform::startDetached(archiveOf(self, entry, archived), QStringLiteral("Archiving a chat"));
    };
    actions.openChat = [self](const DesktopActiveChatEntry &entry) {
        platform::startDetached(openChatOf(self, entry), QStringLiteral("Opening a chat"));
    };
    // The sheet gets the listener itself and not a list, as it follows the conversations while it
    // is open.
    auto *sheet = new DesktopChatsHubSheet(listener(), m_business, chatHubTexts(QLocale()), std::move(actions));
    platform::ModalOptions options = platform::ModalOptions::sheet();
    options.objectName = QStringLiteral("chatsHubOverlay");
    QPointer<QWidget> screen = m_screen;
    auto showing = platform::showSheet(screen, sheet, options);
    co_await std::move(showing);
}

QCoro::Task<bool> DesktopReservationHubs::setChatArchived(DesktopActiveChatEntry entry, bool archived) {
    // Taken before the first wait: this object may be destroyed during the write, and afterwards
    // only the guard may be asked.
    QPointer<DesktopReservationHubs> self(this);
    const ChatHubTexts texts = chatHubTexts(QLocale());
    // The time of the chat as the owner saw it lets the server refuse an archive that a newer
    // message would hide.
    std::optional<QDateTime> expected;
    // Only archiving passes a time. Restoring leaves it empty, as bringing a chat back hides
    // nothing.
    if (archived) expected = readDateTime(entry.data.value(QStringLiteral("chat_updatedAt")));
    const QString path = entry.reservationPath;
    bool ok = true;
    try {
        auto write = m_archive.setArchived(path, archived, expected);
        co_await std::move(write);
    } catch (const std::exception &) {
        // A failure becomes a flag and is reported after the guard is checked; the caller gets
        // false, not the exception.
        ok = false;
    }
    // With the object or its screen gone there is nowhere to show a message, but the caller still
    // learns how the write ended.
    if (!self || !self->m_screen) co_return ok;
    QWidget *screen = self->m_screen;
    if (!ok) {
        platform::Snackbar::show(screen, texts.failed);
        co_return false;
    }
    // The current message is taken away first, so that an older "undo" does not stay up beside the
    // new result.
    platform::Snackbar::removeCurrent(screen);
    if (archived) {
        const DesktopActiveChatEntry undone = entry;
        // Undo runs this method again with false. That run ends in the branch below, whose message
        // has no button, so undoing cannot go round in a circle.
        platform::Snackbar::show(screen, texts.archivedDone, 0, {texts.undo, [self, undone] {
                                                                     platform::startDetached(
                                                                         archiveOf(self, undone, false),
                                                                         QStringLiteral("Archiving a chat"));
                                                                 }});
    } else {
        platform::Snackbar::show(screen, texts.restoredDone);
    }
    co_return true;
}

QCoro::Task<> DesktopReservationHubs::openConsultations(QList<DesktopActiveChatEntry> consultations,
                                                        QList<DesktopActiveChatEntry> activeConsultations) {
    if (!m_screen) co_return;
    // Asked of the listener at the press and not taken from the header's count, which may be
    // older. If anything waits for approval, the queue comes first; otherwise the plain list opens
    // directly.
    if (bookingApprovalPendingCount(listener(), QStringLiteral("consultation")) > 0) {
        QPointer<DesktopReservationHubs> self(this);
        // The queue's link to older ones opens the full list, not just the open consultations; of
        // those only the number is passed on. With 2 waiting and 3 open of 8 in all, the queue is
        // given 3 and the link leads to 8.
        const QList<DesktopActiveChatEntry> older = consultations;
        std::function<void()> openOlder = [self, older] {
            platform::startDetached(consultationsOf(self, older), QStringLiteral("Opening older consultations"));
        };
        QPointer<QWidget> screen = m_screen;
        const QString type = QStringLiteral("consultation");
        auto showing = showBookingApprovalQueueSheet(screen, m_context, listener(), m_business, type,
                                                     int(activeConsultations.size()), std::move(openOlder));
        co_await std::move(showing);
        co_return;
    }
    auto opening = openConsultationsSheet(std::move(consultations));
    co_await std::move(opening);
}

QCoro::Task<> DesktopReservationHubs::openConsultationsSheet(QList<DesktopActiveChatEntry> entries) {
    if (!m_screen) co_return;
    QPointer<DesktopReservationHubs> self(this);
    // The sheet closes itself before it calls this, so the callback relies on the guarded pointer
    // and its own copy of the entry, and on nothing in the sheet.
    auto *sheet = new DesktopConsultationsSheet(std::move(entries), [self](const DesktopActiveChatEntry &entry) {
        platform::startDetached(openChatOf(self, entry), QStringLiteral("Opening a chat"));
    });
    platform::ModalOptions options = platform::ModalOptions::sheet();
    options.objectName = QStringLiteral("consultationsOverlay");
    QPointer<QWidget> screen = m_screen;
    auto showing = platform::showSheet(screen, sheet, options);
    co_await std::move(showing);
}

QCoro::Task<> DesktopReservationHubs::openHealthCards() {
    if (!m_screen) co_return;
    QPointer<QWidget> screen = m_screen;
    const QString type = QStringLiteral("health_card");
    // Unlike for consultations, there is no list to fall back on, so the queue sheet opens even
    // when nothing is waiting.
    auto showing = showBookingApprovalQueueSheet(screen, m_context, listener(), m_business, type);
    co_await std::move(showing);
}

QCoro::Task<> DesktopReservationHubs::openChat(DesktopActiveChatEntry entry) {
    if (!m_screen) co_return;
    // The chat sheet follows the live reservation itself and keeps the row's data once the
    // reservation is no longer live.
    OwnerChatSheetRequest request;
    // The request is filled from the row's copy, so the chat can open although the reservation may
    // have left the live ones since the list was made.
    request.reservationPath = entry.reservationPath;
    request.ownerUnread = entry.unread;
    request.title = entry.title;
    request.subtitle = entry.subtitle;
    request.reservationData = entry.data;
    request.dense = m_dense;
    QPointer<QWidget> screen = m_screen;
    auto opening = OwnerReservationChatSheet::open(m_context, screen, std::move(request));
    co_await std::move(opening);
}

QCoro::Task<> DesktopReservationHubs::openManualCallsSheet(QList<DesktopManualCallEntry> entries) {
    if (!m_screen) co_return;
    QPointer<DesktopReservationHubs> self(this);
    // The store and the business are fixed here for the life of the sheet: a mark made later still
    // goes to the business whose calls are listed, even if setStore has run meanwhile.
    docs::Firestore *firestore = &m_context.firestore();
    const base::BusinessPath business = m_business;
    auto *sheet = new ManualCallsSheet(
        std::move(entries), [](const QDateTime &day) { return manualCallDayLabel(day, platform::Clock::now()); },
        [self](const DesktopManualCallEntry &entry) {
            // The handler is optional and the screen may have gone while the sheet was up, so all
            // three are tested at the click.
            if (self && self->m_screen && self->onOpenReservation) self->onOpenReservation(entry.block);
        },
        [firestore, business](QString id, bool completed) {
            // No hubs object is involved, so a mark can be stored after it is gone. The closure
            // only returns the task, whose parameters are copies, and need not outlive the call
            // itself.
            return storeMark(firestore, business, std::move(id), completed);
        });
    const QWidget *root = platform::ModalOverlay::rootWindowOf(m_screen);
    // The height is fixed at 88 percent of the window as it opens, 880 for a window of 1000, and
    // does not follow a later resize. Without a root window the sheet keeps its own height.
    if (root) sheet->setFixedHeight(int(root->height() * 0.88));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("manualCallsOverlay");
    QPointer<QWidget> screen = m_screen;
    auto showing = platform::showSheet(screen, sheet, options);
    co_await std::move(showing);
}

QCoro::Task<> DesktopReservationHubs::setManualCallCompleted(QString reservationDocId, bool completed) {
    // The members are read before the first wait and nothing of this object is used after it. An
    // error from the store passes on to whoever awaits the task.
    auto write = storeMark(&m_context.firestore(), m_business, std::move(reservationDocId), completed);
    co_await std::move(write);
}

}  // namespace calendar::detail
