/*
 * Builds media keys from a business path and ids, and reads the business, the content type or the
 * next free name back out of a key. The builders for chat and employee pictures join their parts
 * unchecked, so callers test the ids with isSafeId() first; businessMedia() checks its folder and
 * file name itself.
 */
#include "cloud/media/media_key.h"

#include "shared/booking/reservation_chat_ids.h"

#include <QtCore/QRegularExpression>

namespace cloud {

bool MediaKey::isSafeId(const QString &id) {
    static const QRegularExpression allowed(QStringLiteral(R"(^[A-Za-z0-9_@+\-][A-Za-z0-9._@+\-]{0,127}$)"));
    // The expression allows single dots after the first character, so "a..b" matches it and is
    // turned away by the second test.
    return allowed.match(id).hasMatch() && !id.contains(QLatin1String(".."));
}

bool MediaKey::isSafeKey(const QString &key) {
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() < 2) return false;
    for (const QString &part : parts)
        if (!isSafeId(part)) return false;
    return true;
}

bool MediaKey::isSafeBusiness(const base::BusinessPath &business) {
    return business.isValid() && isSafeId(business.cityCollection()) && isSafeId(business.businessId());
}

QString MediaKey::chatImage(const base::BusinessPath &business, const QString &reservationId,
                            const QString &messageId) {
    return booking::ReservationChatPath::imageFolderOf(business, reservationId) + messageId + QStringLiteral(".jpg");
}

QString MediaKey::employeePhoto(const base::BusinessPath &business, const QString &employeeId, const QString &unique) {
    return employeePrefix(business, employeeId) + unique + QStringLiteral(".jpg");
}

// The trailing "/" is part of the result: employeePhoto() appends a file name to it, and without
// it the prefix for "e1" would also fit "e10".
QString MediaKey::employeePrefix(const base::BusinessPath &business, const QString &employeeId) {
    return business.documentPath(QStringLiteral("employees/%1/").arg(employeeId));
}

QString MediaKey::legacyEmployeePrefix(const QString &businessId, const QString &employeeId) {
    return QStringLiteral("%1/employees/%2/").arg(businessId, employeeId);
}

std::optional<QString> MediaKey::businessMedia(const base::BusinessPath &business, const QString &folder,
                                               const QString &filename) {
    static const QRegularExpression name(QStringLiteral(R"(^[0-9]{1,20}\.(jpg|jpeg|png|webp)$)"));
    if (!businessFolders().contains(folder) || !name.match(filename).hasMatch()) return std::nullopt;
    return business.documentPath(folder + QLatin1Char('/') + filename);
}

// Adds one to the decimal text itself, since 20 digits can exceed a 64-bit integer. Trailing nines
// become zeros and the digit before them goes up: "199" turns into "100", then "200". When every
// digit was a nine, "99" becomes "00" and gets a leading 1, giving "100".
std::optional<QString> MediaKey::nextBusinessMedia(const QString &key) {
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    // Needs at least one character between the last slash and the last dot.
    if (slash < 0 || dot <= slash + 1) return std::nullopt;
    QString number = key.mid(slash + 1, dot - slash - 1);
    qsizetype i = number.size() - 1;
    for (; i >= 0 && number.at(i) == QLatin1Char('9'); --i) number[i] = QLatin1Char('0');
    if (i >= 0) {
        if (!number.at(i).isDigit()) return std::nullopt;
        number[i] = QChar(number.at(i).unicode() + 1);
    } else {
        number.prepend(QLatin1Char('1'));
    }
    // Twenty nines grow to 21 digits, which businessMedia() would not accept as a name either.
    if (number.size() > 20) return std::nullopt;
    return key.left(slash + 1) + number + key.mid(dot);
}

base::BusinessPath MediaKey::businessOf(const QString &key) {
    const QStringList parts = key.split(QLatin1Char('/'));
    // A city collection and an id alone name no object, so at least one more segment is required.
    if (parts.size() < 3 || !base::BusinessPath::isCityCollection(parts.first())) return {};
    return base::BusinessPath::fromCityCollection(parts.at(0), parts.at(1));
}

QString MediaKey::legacyBusinessIdOf(const QString &key) {
    const QString first = key.section(QLatin1Char('/'), 0, 0);
    return base::BusinessPath::isCityCollection(first) ? QString() : first;
}

QString MediaKey::contentTypeOf(const QString &key) {
    const QString extension = key.section(QLatin1Char('.'), -1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png")) return QStringLiteral("image/png");
    if (extension == QLatin1String("webp")) return QStringLiteral("image/webp");
    return {};
}

const QStringList &MediaKey::businessFolders() {
    static const QStringList folders{QStringLiteral("gallery"), QStringLiteral("logo"), QStringLiteral("slideshow")};
    return folders;
}

}  // namespace cloud
