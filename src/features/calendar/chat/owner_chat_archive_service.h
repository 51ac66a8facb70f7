#pragma once

#include "features/calendar/chat/owner_reservation_chat_sender.h"

#include <QtCore/QDateTime>

#include <optional>

namespace calendar {

// Archives and restores a chat for the owner.
class OwnerChatArchiveService {
public:
    // `expectedChatUpdatedAt`: the time of the last chat change the caller saw; an archive fails
    // when the chat changed after it.
    QCoro::Task<void> setArchived(QString reservationPath, bool archived,
                                  std::optional<QDateTime> expectedChatUpdatedAt = std::nullopt) const;

    static ChatCallRequest archiveRequest(const QString &reservationPath, bool archived,
                                          const std::optional<QDateTime> &expectedChatUpdatedAt);
};

}  // namespace calendar
