#pragma once

// The owner's side of the reservation chat protocol: the argument maps of the five chat server
// functions and the calls that send, caption and delete messages and archive a chat. Every call
// completes when the server has answered; its failure is thrown to the caller unchanged.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace calendar {

// One server function call: its name and argument map.
struct ChatCallRequest {
    QString name;
    QVariantMap arguments;
};

class OwnerReservationChatSender {
public:
    static OwnerReservationChatSender &instance();

    QCoro::Task<void> send(QString reservationPath, QString text) const;
    // After the image was uploaded under `messageId`.
    QCoro::Task<void> sendImage(QString reservationPath, QString messageId, QString imageUrl, QString imageKey,
                                qint64 sizeBytes) const;
    QCoro::Task<void> updateMessage(QString reservationPath, QString messageId, QString text) const;
    QCoro::Task<void> deleteMessage(QString reservationPath, QString messageId) const;

    // A new id for an image message, from the clock's current time.
    static QString buildMessageId();

    static ChatCallRequest sendRequest(const QString &reservationPath, const QString &text);
    static ChatCallRequest sendImageRequest(const QString &reservationPath, const QString &messageId,
                                            const QString &imageUrl, const QString &imageKey, qint64 sizeBytes);
    static ChatCallRequest updateRequest(const QString &reservationPath, const QString &messageId, const QString &text);
    static ChatCallRequest deleteRequest(const QString &reservationPath, const QString &messageId);
    static ChatCallRequest markReadRequest(const QString &reservationPath);

    // Sends the read mark of the owner.
    static QCoro::Task<void> markRead(QString reservationPath);
};

}  // namespace calendar
