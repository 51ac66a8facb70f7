/*
 * Builds and sends the call that archives or restores a reservation's chat. archiveRequest() only
 * assembles name and arguments, so it can be used without sending; setArchived() passes its result
 * on and drops the reply.
 */
#include "features/calendar/chat/owner_chat_archive_service.h"

#include "core/firebase/callable_fallback.h"

namespace calendar {

// A missing or invalid time leaves its argument out, and the request then carries no condition on
// later changes.
ChatCallRequest OwnerChatArchiveService::archiveRequest(const QString &reservationPath, bool archived,
                                                        const std::optional<QDateTime> &expectedChatUpdatedAt) {
    QVariantMap args{{QStringLiteral("reservationPath"), reservationPath}, {QStringLiteral("archived"), archived}};
    // A restore never carries the time: nothing that arrived meanwhile makes it wrong.
    if (archived && expectedChatUpdatedAt && expectedChatUpdatedAt->isValid())
        args.insert(QStringLiteral("expectedChatUpdatedAtMs"), expectedChatUpdatedAt->toMSecsSinceEpoch());
    return {QStringLiteral("reservation_set_chat_archived"), args};
}

// Nothing is caught here: an exception from the call reaches whoever awaits the task.
QCoro::Task<void> OwnerChatArchiveService::setArchived(QString reservationPath, bool archived,
                                                       std::optional<QDateTime> expectedChatUpdatedAt) const {
    ChatCallRequest request = archiveRequest(reservationPath, archived, expectedChatUpdatedAt);
    co_await core::CallableFallback::call(std::move(request.name), std::move(request.arguments));
}

}  // namespace calendar
