#include "shared/clients_index/client_search.h"

namespace clients_index {

QString normalizeSearchText(const QString &text) {
    const QString lower = text.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    bool pendingBlank = false;
    for (const QChar c : lower) {
        QChar mapped = c;
        switch (c.unicode()) {
        case 0x010D:  // č
        case 0x0107:  // ć
            mapped = QLatin1Char('c');
            break;
        case 0x0161:  // š
            mapped = QLatin1Char('s');
            break;
        case 0x0111:  // đ
            mapped = QLatin1Char('d');
            break;
        case 0x017E:  // ž
            mapped = QLatin1Char('z');
            break;
        default:
            break;
        }
        const char16_t u = mapped.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'@';
        if (!kept) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && !out.isEmpty()) out.append(QLatin1Char(' '));
        pendingBlank = false;
        out.append(mapped);
    }
    return out;
}

QString digitsOf(const QString &text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9') out.append(c);
    }
    return out;
}

QString comparablePhoneDigits(const QString &digits) {
    QString d = digits;
    if (d.startsWith(QLatin1String("00"))) d.remove(0, 2);
    if (d.startsWith(QLatin1String("387"))) d.remove(0, 3);
    if (d.startsWith(QLatin1Char('0'))) d.remove(0, 1);
    return d;
}

ClientQuery ClientQuery::from(const QString &query) {
    ClientQuery q;
    const QString normalized = normalizeSearchText(query);
    if (!normalized.isEmpty()) q.words = normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    q.digits = digitsOf(query);
    q.comparableDigits = comparablePhoneDigits(q.digits);
    return q;
}

}  // namespace clients_index
