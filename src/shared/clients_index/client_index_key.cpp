/*
 * Turns client ids and e-mail addresses into the keys of the clients index. An id's "@" decides
 * the spelling: with one it is lower-cased and all four signs are spelled out, without one only
 * "/" is. The key for writing and the list of keys to clear come from the same functions, so a
 * change of spelling reaches both.
 */
#include "shared/clients_index/client_index_key.h"

#include "shared/clients_index/client_search.h"

namespace clients_index {

namespace {

// "@", ".", "+" and "/" spelled out, in one pass (a key is made for every client of a snapshot).
QString spellOut(const QString &text) {
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'@': out.append(QLatin1String("__at__")); break;
        case u'.': out.append(QLatin1String("__dot__")); break;
        case u'+': out.append(QLatin1String("__plus__")); break;
        case u'/': out.append(QLatin1String("__slash__")); break;
        default: out.append(c); break;
        }
    }
    return out;
}

}  // namespace

QString ClientIndexKey::fromEmail(const QString &email) { return spellOut(lowerText(email.trimmed())); }

QString ClientIndexKey::fromClientId(const QString &clientId) {
    QString key = clientId.trimmed();
    key.replace(QLatin1Char('/'), QLatin1String("__slash__"));
    return key;
}

QString ClientIndexKey::forClient(const QString &clientId, const QString &email) {
    const QString id = clientId.trimmed();
    // The e-mail counts only when the id is blank; with both blank the key is empty.
    if (!id.isEmpty()) return id.contains(QLatin1Char('@')) ? fromEmail(id) : fromClientId(id);
    return fromEmail(email);
}

QString ClientIndexKey::legacyVariant(const QString &text, bool emailForm) {
    const QString t = emailForm ? text.trimmed().toLower() : text.trimmed();
    return spellOut(t);
}

QStringList ClientIndexKey::allKeysFor(const QString &clientId, const QString &recordEmail) {
    QStringList keys;
    const auto add = [&keys](const QString &key) {
        if (!key.isEmpty() && !keys.contains(key)) keys.append(key);
    };
    const QString id = clientId.trimmed();
    add(forClient(id, recordEmail));
    if (!recordEmail.trimmed().isEmpty()) add(fromEmail(recordEmail));
    // Id "a.b" gives "a.b" above and "a__dot__b" here; an id with "@" gives its first key again,
    // which add drops.
    if (!id.isEmpty()) add(legacyVariant(id, id.contains(QLatin1Char('@'))));
    return keys;
}

}  // namespace clients_index
