#pragma once

// The names a reservation's chat is addressed by, read the same way by the desk and by the
// server functions: the reservation's full document path and the id of one message.

#include "shared/base/business_path.h"

#include <QtCore/QString>

#include <optional>

namespace booking {

// "business_<city>/<businessId>/reservations_slots/<reservationId>", nothing more or less.
class ReservationChatPath {
public:
    // Exactly four segments, the first a city collection, the third "reservations_slots", and
    // every one a safe segment; nullopt for anything else (nothing is trimmed).
    static std::optional<ReservationChatPath> parse(const QString &path);
    // How the desk reads the path it was given: split at "/", empty pieces dropped, the first,
    // second and fourth pieces taken; nullopt with fewer than four. Nothing else is checked: the
    // server refuses what parse() refuses.
    static std::optional<ReservationChatPath> readPieces(const QString &path);
    // 1 to 128 of A-Z a-z 0-9 . _ - @ +, not starting with "." and without "..": a segment that
    // can name a document and a media folder alike.
    static bool isSafeSegment(const QString &segment);

    const base::BusinessPath &business() const { return m_business; }
    const QString &reservationId() const { return m_reservation; }
    QString path() const;
    // The folder of the chat's pictures: "business_<city>/<businessId>/chat/<reservationId>/".
    QString imageFolder() const { return imageFolderOf(m_business, m_reservation); }
    static QString imageFolderOf(const base::BusinessPath &business, const QString &reservationId);

private:
    base::BusinessPath m_business;
    QString m_reservation;
};

// "m_<ms>_<hex>": the milliseconds since the epoch in decimal and their remainder by 1048575
// (0xfffff) in lower-case hexadecimal without leading zeros.
class ChatMessageId {
public:
    static constexpr qint64 kModulus = 1048575;

    static QString fromMillis(qint64 ms);
    // Whether `id` has exactly that form (its two numbers agreeing).
    static bool isValid(const QString &id);
};

}  // namespace booking
