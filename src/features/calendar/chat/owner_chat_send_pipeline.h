#pragma once

// One send of the owner's chat composer: a text, or one image with an optional caption. An
// image goes to the upload worker under a new message id, is recorded as a message, and only
// then gets its caption. When recording fails the uploaded object is deleted again, so that no
// picture is left that no message shows.

#include "core/media/image_utils.h"
#include "core/media/r2_media_service.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace calendar {

struct ChatSendOutcome {
    // The image message was recorded: the composer must drop the image (a retry would record
    // it a second time), even when its caption then failed.
    bool imageRecorded = false;
    // The error's text; "" when everything was sent.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

class OwnerChatSendPipeline {
public:
    explicit OwnerChatSendPipeline(core::R2MediaService media);

    // `text` is sent trimmed; nothing is sent when it is empty and there is no image.
    QCoro::Task<ChatSendOutcome> send(QString reservationPath, QString text,
                                      std::optional<core::PreparedUploadImage> image) const;

private:
    core::R2MediaService m_media;
};

}  // namespace calendar
