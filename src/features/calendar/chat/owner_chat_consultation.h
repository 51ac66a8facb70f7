#pragma once

// What the owner does with a consultation from its chat: finish it (which also exempts the
// client from further consultations) or cancel it, look up the client's health card, and finish
// a service-on-demand inquiry, which deletes it together with the pictures of its chat. These
// write the documents directly; no server function is involved.

#include "core/media/r2_media_service.h"
#include "features/calendar/chat/owner_chat_messages.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace docs {
class Firestore;
}

namespace calendar {

class OwnerChatConsultation {
public:
    static inline const QString kDone = QStringLiteral("consultation_done");
    static inline const QString kCancelled = QStringLiteral("consultation_cancelled");

    // `mediaBaseUrl`: the public address of the media files (only pictures below it are deleted).
    OwnerChatConsultation(docs::Firestore &firestore, core::R2MediaService media, QString reservationPath,
                          QString mediaBaseUrl);

    // The client's document id in the reservation data: the first present of "clientUid",
    // "userId", "clientId", trimmed; "" for an e-mail address or anything that is not one path
    // segment.
    static QString clientDocId(const QVariantMap &data);

    // Writes the status into "status" and "consultationStatus"; a finished consultation first
    // exempts the client (a failure there skips the status).
    QCoro::Task<void> setConsultationStatus(QString status, QVariantMap data) const;
    QCoro::Task<void> finalizeConsultationWhitelist(QVariantMap data) const;
    // The client's active health card, or none.
    QCoro::Task<std::optional<QVariantMap>> loadClientHealthCard(QVariantMap data) const;
    // Deletes the inquiry and then its chat's pictures (each failure of those ignored). False
    // when the reservation was gone already.
    QCoro::Task<bool> finishServiceOnDemand() const;

    // The distinct picture addresses of the reservation's chat that lie below `mediaBaseUrl` and
    // in this reservation's own chat folder.
    static QStringList deletableImageUrls(const QVariantMap &reservation, const QString &mediaBaseUrl,
                                          const ChatReservationIdentity &identity);

private:
    docs::Firestore &m_firestore;
    core::R2MediaService m_media;
    QString m_path;
    QString m_mediaBase;
    std::optional<ChatReservationIdentity> m_identity;
};

}  // namespace calendar
