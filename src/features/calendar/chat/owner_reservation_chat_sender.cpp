/*
 * Turns each chat action of the owner into a server function name with its argument map and awaits
 * the call. The static request builders do no network work, so the maps can be examined without a
 * server. The coroutines build their request first and then pass it to one shared helper. No state
 * is kept between calls, so whoever records a picture must hold on to its message id to caption or
 * delete it later.
 */
#include "features/calendar/chat/owner_reservation_chat_sender.h"

#include "core/firebase/callable_fallback.h"
#include "platform/desktop/clock.h"
#include "shared/booking/reservation_chat_ids.h"

namespace calendar {

namespace {

const QString kOwner = QStringLiteral("owner");

// The request is taken by value and its parts are moved on, so nothing here refers to the caller's
// variables while the call is pending.
QCoro::Task<void> callRequest(ChatCallRequest request) {
    co_await core::CallableFallback::call(std::move(request.name), std::move(request.arguments));
}

}  // namespace

OwnerReservationChatSender &OwnerReservationChatSender::instance() {
    static OwnerReservationChatSender sender;
    return sender;
}

// Call this once per picture and keep the result: presigning, recording and captioning must all
// name the same id.
QString OwnerReservationChatSender::buildMessageId() {
    return booking::ChatMessageId::fromMillis(platform::Clock::nowMs());
}

// The text is trimmed here, so " hi " goes out as "hi". No messageId is passed for a plain text.
ChatCallRequest OwnerReservationChatSender::sendRequest(const QString &reservationPath, const QString &text) {
    return {QStringLiteral("reservation_add_chat_message"),
            {{QStringLiteral("reservationPath"), reservationPath},
             {QStringLiteral("text"), text.trimmed()},
             {QStringLiteral("sender"), kOwner}}};
}

// Uses the same server function as a plain text, but with an "image" map and no "text". A caption
// therefore has to follow through updateRequest.
ChatCallRequest OwnerReservationChatSender::sendImageRequest(const QString &reservationPath, const QString &messageId,
                                                             const QString &imageUrl, const QString &imageKey,
                                                             qint64 sizeBytes) {
    return {QStringLiteral("reservation_add_chat_message"),
            {{QStringLiteral("reservationPath"), reservationPath},
             {QStringLiteral("messageId"), messageId},
             {QStringLiteral("sender"), kOwner},
             {QStringLiteral("image"), QVariantMap{{QStringLiteral("imageUrl"), imageUrl},
                                                   {QStringLiteral("imageKey"), imageKey},
                                                   {QStringLiteral("sizeBytes"), sizeBytes}}}}};
}

// Unlike sendRequest this passes the text as it stands, so a caller that wants it trimmed does so
// first.
ChatCallRequest OwnerReservationChatSender::updateRequest(const QString &reservationPath, const QString &messageId,
                                                          const QString &text) {
    return {QStringLiteral("reservation_update_chat_message"),
            {{QStringLiteral("reservationPath"), reservationPath},
             {QStringLiteral("messageId"), messageId},
             {QStringLiteral("text"), text}}};
}

ChatCallRequest OwnerReservationChatSender::deleteRequest(const QString &reservationPath, const QString &messageId) {
    return {QStringLiteral("reservation_delete_chat_message"),
            {{QStringLiteral("reservationPath"), reservationPath}, {QStringLiteral("messageId"), messageId}}};
}

ChatCallRequest OwnerReservationChatSender::markReadRequest(const QString &reservationPath) {
    return {QStringLiteral("reservation_mark_chat_read"), {{QStringLiteral("reservationPath"), reservationPath}}};
}

// The strings are parameters by value because a coroutine keeps them in its frame, where
// references could dangle after a suspension.
QCoro::Task<void> OwnerReservationChatSender::send(QString reservationPath, QString text) const {
    ChatCallRequest request = sendRequest(reservationPath, text);
    co_await callRequest(std::move(request));
}

QCoro::Task<void> OwnerReservationChatSender::sendImage(QString reservationPath, QString messageId, QString imageUrl,
                                                        QString imageKey, qint64 sizeBytes) const {
    ChatCallRequest request = sendImageRequest(reservationPath, messageId, imageUrl, imageKey, sizeBytes);
    co_await callRequest(std::move(request));
}

QCoro::Task<void> OwnerReservationChatSender::updateMessage(QString reservationPath, QString messageId,
                                                            QString text) const {
    ChatCallRequest request = updateRequest(reservationPath, messageId, text);
    co_await callRequest(std::move(request));
}

QCoro::Task<void> OwnerReservationChatSender::deleteMessage(QString reservationPath, QString messageId) const {
    ChatCallRequest request = deleteRequest(reservationPath, messageId);
    co_await callRequest(std::move(request));
}

QCoro::Task<void> OwnerReservationChatSender::markRead(QString reservationPath) {
    ChatCallRequest request = markReadRequest(reservationPath);
    co_await callRequest(std::move(request));
}

}  // namespace calendar
