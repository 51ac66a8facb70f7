/*
 * Builds and reads the slash-separated document path of a reservation's chat, and makes and checks
 * the ids of its messages. The strict reading accepts a path only if its pieces and its collection
 * names are right, while the loose one takes pieces by position; both fill the same two fields,
 * from which the paths are built again. A message id carries its own check, so testing one means
 * rebuilding it from the milliseconds it contains.
 */
#include "shared/booking/reservation_chat_ids.h"

#include "shared/base/business_docs.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace booking {

bool ReservationChatPath::isSafeSegment(const QString &segment) {
    static const QRegularExpression allowed(QStringLiteral(R"(^[A-Za-z0-9_@+\-][A-Za-z0-9._@+\-]{0,127}$)"));
    // The pattern lets dots follow the first character, so two in a row need a test of their own:
    // "a..b" matches it and is refused here.
    return allowed.match(segment).hasMatch() && !segment.contains(QLatin1String(".."));
}

QString ReservationChatPath::path() const { return base::BusinessDocs::reservation(m_business, m_reservation); }

QString ReservationChatPath::imageFolderOf(const base::BusinessPath &business, const QString &reservationId) {
    return business.documentPath(QStringLiteral("chat/") + reservationId + QLatin1Char('/'));
}

std::optional<ReservationChatPath> ReservationChatPath::parse(const QString &path) {
    // Empty pieces are kept, so a leading, trailing or doubled slash changes the count or leaves
    // an empty piece that isSafeSegment() refuses.
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 4) return std::nullopt;
    for (const QString &part : parts)
        if (!isSafeSegment(part)) return std::nullopt;
    if (!base::BusinessPath::isCityCollection(parts[0])) return std::nullopt;
    if (parts[2] != base::BusinessDocs::reservationsCollectionId()) return std::nullopt;
    ReservationChatPath out;
    out.m_business = base::BusinessPath::fromCityCollection(parts[0], parts[1]);
    out.m_reservation = parts[3];
    return out;
}

std::optional<ReservationChatPath> ReservationChatPath::readPieces(const QString &path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 4) return std::nullopt;
    ReservationChatPath out;
    out.m_business = base::BusinessPath::fromCityCollection(parts[0], parts[1]);
    out.m_reservation = parts[3];
    return out;
}

QString ChatMessageId::fromMillis(qint64 ms) {
    // The remainder takes the sign of `ms`, so times before 1970 are lifted into 0 to kModulus -
    // 1: -1 gives 1048574 and the id "m_-1_ffffe".
    qint64 rest = ms % kModulus;
    if (rest < 0) rest += kModulus;
    return QStringLiteral("m_%1_%2").arg(ms).arg(rest, 0, 16);
}

bool ChatMessageId::isValid(const QString &id) {
    static const QRegularExpression form(QStringLiteral(R"(^m_(-?[0-9]{1,18})_([0-9a-f]{1,5})$)"));
    const QRegularExpressionMatch m = form.match(id);
    if (!m.hasMatch()) return false;
    bool ok = false;
    const qint64 ms = m.captured(1).toLongLong(&ok);
    // Comparing with the rebuilt id also refuses leading zeros and "-0": "m_1048576_1" passes,
    // "m_1048576_2" does not.
    return ok && fromMillis(ms) == id;
}

}  // namespace booking
