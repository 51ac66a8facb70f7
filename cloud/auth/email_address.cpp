/*
 * Brings an address to one normal form and tests it; isValid does not normalise, so callers run
 * normalize first.
 */
#include "cloud/auth/email_address.h"

namespace cloud {

QString EmailAddress::normalize(const QString &email) { return email.trimmed().toLower(); }

bool EmailAddress::isValid(const QString &normalized) {
    if (normalized.isEmpty() || normalized.size() > 254) return false;
    const qsizetype at = normalized.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == normalized.size() - 1) return false;
    // A second "@" refuses the address: in "a@b@c" the first stands at 1 and another at 3.
    if (normalized.indexOf(QLatin1Char('@'), at + 1) >= 0) return false;
    for (const QChar c : normalized) {
        if (c == QLatin1Char('/') || c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

}  // namespace cloud
