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

bool allPlainLocal(QStringView text) {
    const char16_t *p = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        if (!plainLocal(p[i])) return false;
    return true;
}

}  // namespace

void appendLowerText(QString &out, QStringView text) {
    if (!allPlainLocal(text)) {
        out.append(text.toString().toLower());
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char16_t *o = reinterpret_cast<char16_t *>(out.data()) + at;
    const char16_t *p = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) o[i] = lowerPlainLocal(p[i]);
}

QString lowerText(const QString &text) {
    if (!allPlainLocal(text)) return text.toLower();
    QString out;
    out.reserve(text.size());
    appendLowerText(out, text);
    return out;
}

void appendSearchText(QString &out, std::initializer_list<QStringView> texts) {
    const qsizetype start = out.size();
    // Blanks at either end never reach the result, so trimming first is not needed; the case
    // tables are only needed beyond the plain local letters. Each text is lowered alone: the
    // joining blanks keep anything that lowers as a unit (a surrogate pair) within one text.
    qsizetype length = start;
    bool pendingBlank = false;
    for (const QStringView raw : texts) {
        const bool plain = allPlainLocal(raw);
        const QString lowered = plain ? QString() : raw.toString().toLower();
        const QStringView text = plain ? raw : QStringView(lowered);
        out.resize(length + text.size() + 1);
        char16_t *o = reinterpret_cast<char16_t *>(out.data());
        for (const QChar c0 : text) {
            const char16_t c = plain ? lowerPlainLocal(c0.unicode()) : c0.unicode();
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
            const bool kept =
                (mapped >= u'a' && mapped <= u'z') || (mapped >= u'0' && mapped <= u'9') || mapped == u'@';
            if (!kept) {
                pendingBlank = true;
                continue;
            }
            if (pendingBlank && length > start) o[length++] = u' ';
            pendingBlank = false;
            o[length++] = mapped;
        }
        pendingBlank = true;  // the blank that joins it to the next text
    }
    out.truncate(length);
}

QString normalizeSearchText(const QString &text) {
    QString out;
    appendSearchText(out, {text});
    return out;
}

void appendDigits(QString &out, QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9') out.append(c);
    }
}

QString digitsOf(const QString &text) {
    QString out;
    out.reserve(text.size());
    appendDigits(out, text);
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
