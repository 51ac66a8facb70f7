/*
 * Runs one chat send from start to end and hands its failures back as text in a ChatSendOutcome.
 * Text alone takes a single server call. A picture takes up to four steps tied together by one
 * message id: presign, upload, record, caption. The step that fails decides what is undone and
 * what the outcome says.
 */
#include "features/calendar/chat/owner_chat_send_pipeline.h"

#include "features/calendar/chat/owner_chat_messages.h"
#include "features/calendar/chat/owner_reservation_chat_sender.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"

#include <exception>

namespace calendar {

namespace {

// What a failure that is no std::exception reads as.
QString unknownError() { return QStringLiteral("Exception: unknown error"); }

// The service is taken by value, so this coroutine's frame owns a copy for as long as the delete
// runs.
QCoro::Task<void> deleteQuietly(core::R2MediaService media, QString url) {
    try {
        co_await media.deleteByPublicUrl(url);
    } catch (...) {
        // The recording's failure is what the owner is told about.
    }
}

}  // namespace

OwnerChatSendPipeline::OwnerChatSendPipeline(core::R2MediaService media) : m_media(std::move(media)) {}

QCoro::Task<ChatSendOutcome> OwnerChatSendPipeline::send(QString reservationPath, QString text,
                                                         std::optional<core::PreparedUploadImage> image) const {
    ChatSendOutcome outcome;
    const QString caption = text.trimmed();
    if (caption.isEmpty() && !image) co_return outcome;
    const OwnerReservationChatSender &sender = OwnerReservationChatSender::instance();
    const QString unknown = unknownError();
    if (!image) {
        auto sending = sender.send(reservationPath, caption);
        const std::optional<QString> failure =
            co_await platform::failureOf(std::move(sending), platform::FailureText::Shown, unknown);
        if (failure) outcome.error = *failure;
        co_return outcome;
    }

    // C++ does not allow co_await inside a catch handler, so the handler only stores the exception
    // and the cleanup runs after it.
    std::exception_ptr failure;
    core::PresignedUpload upload;
    // Turns true only once the upload has finished, so a bad path or a failed presign starts no
    // delete.
    bool uploaded = false;
    QString messageId;
    try {
        const std::optional<ChatReservationIdentity> identity =
            OwnerChatMessages::parseReservationIdentity(reservationPath);
        if (!identity) throw base::AppError::exception(QStringLiteral("invalid reservation path"));
        messageId = OwnerReservationChatSender::buildMessageId();
        const base::BusinessPath business = identity->business;
        upload = co_await m_media.presignReservationChatImagePut(business, identity->reservationId, messageId);
        co_await m_media.uploadImageToPresignedUrl(image->bytes, image->contentType, upload.uploadUrl);
        uploaded = true;
        const qint64 sizeBytes = image->bytes.size();
        co_await sender.sendImage(reservationPath, messageId, upload.publicUrl, upload.key, sizeBytes);
        outcome.imageRecorded = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (uploaded) co_await deleteQuietly(m_media, upload.publicUrl);
        outcome.error = platform::errorText(failure, unknown);
        co_return outcome;
    }
    // From here the picture stays recorded whatever happens: a failed caption gives an outcome
    // with both imageRecorded and an error set, and nothing is deleted.
    if (!caption.isEmpty()) {
        auto captioning = sender.updateMessage(reservationPath, messageId, caption);
        const std::optional<QString> captionFailure =
            co_await platform::failureOf(std::move(captioning), platform::FailureText::Shown, unknown);
        if (captionFailure) outcome.error = *captionFailure;
    }
    co_return outcome;
}

}  // namespace calendar
