#include "shared/clients_index/client_search.h"

namespace clients_index {

namespace {

// A character whose lower case is one code unit that the rules below already know: ASCII and
// the local letters with their marks. Text made only of these skips the full case tables.
bool plainLocal(char16_t u) {
    if (u < 0x80) return true;
    switch (u) {
    case 0x010C:
    case 0x010D:  // Č č
    case 0x0106:
    case 0x0107:  // Ć ć
    case 0x0160:
    case 0x0161:  // Š š
    case 0x0110:
    case 0x0111:  // Đ đ
    case 0x017D:
    case 0x017E:  // Ž ž
        return true;
    default: return false;
    }
}

char16_t lowerPlainLocal(char16_t u) {
    if (u >= u'A' && u <= u'Z') return char16_t(u + 32);
    switch (u) {
    case 0x010C:
    case 0x0106:
    case 0x0160:
    case 0x0110:
    case 0x017D: return char16_t(u + 1);
    default: return u;
    }
}

}  // namespace

QString lowerText(const QString &text) {
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!plainLocal(p[i])) return text.toLower();
    }
    QString out(n, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i) o[i] = lowerPlainLocal(p[i]);
    return out;
}

QString normalizeSearchText(const QString &text) {
    // Blanks at either end never reach the result, so trimming first is not needed; the case
    // tables are only needed beyond the plain local letters.
    bool plain = true;
    for (const QChar c : text) {
        if (!plainLocal(c.unicode())) {
            plain = false;
            break;
        }
    }
    const QString lower = plain ? text : text.trimmed().toLower();
    QString out(lower.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype length = 0;
    bool pendingBlank = false;
    for (const QChar raw : lower) {
        const char16_t c = plain ? lowerPlainLocal(raw.unicode()) : raw.unicode();
        char16_t mapped = c;
        switch (c) {
        case 0x010D:  // č
        case 0x0107:  // ć
            mapped = u'c';
            break;
        case 0x0161:  // š
            mapped = u's';
            break;
        case 0x0111:  // đ
            mapped = u'd';
            break;
        case 0x017E:  // ž
            mapped = u'z';
            break;
        default: break;
        }
        const bool kept = (mapped >= u'a' && mapped <= u'z') || (mapped >= u'0' && mapped <= u'9') || mapped == u'@';
        if (!kept) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && length > 0) o[length++] = u' ';
        pendingBlank = false;
        o[length++] = mapped;
    }
    out.truncate(length);
    return out;
}

QString digitsOf(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9') out.append(c);
    }
    return out;
}

qsizetype comparablePhoneDigitsStart(QStringView digits) {
    qsizetype start = 0;
    if (digits.startsWith(QLatin1String("00"))) start += 2;
    if (digits.mid(start).startsWith(QLatin1String("387"))) start += 3;
    if (digits.mid(start).startsWith(u'0')) start += 1;
    return start;
}

QString comparablePhoneDigits(const QString &digits) { return digits.mid(comparablePhoneDigitsStart(digits)); }

ClientQuery ClientQuery::from(const QString &query) {
    ClientQuery q;
    const QString normalized = normalizeSearchText(query);
    if (!normalized.isEmpty()) q.words = normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    q.digits = digitsOf(query);
    q.comparableDigits = comparablePhoneDigits(q.digits);
    return q;
}

}  // namespace clients_index
