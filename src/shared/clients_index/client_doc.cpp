#include "shared/clients_index/client_doc.h"

#include "shared/clients_index/clients_index_doc.h"

#include <QtCore/QRegularExpression>

namespace clients_index {

QString computeIndexLetter(const std::optional<QString> &name) {
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("#");
    const QChar first = trimmed.at(0).toUpper();
    if (first.unicode() >= u'A' && first.unicode() <= u'Z') return QString(first);
    return QStringLiteral("#");
}

ClientDoc ClientDoc::fromIndexMap(const QString &key, const QVariantMap &entry) {
    ClientDoc c;
    c.m_key = key;
    const std::optional<QString> id = ClientsIndexDoc::textField(entry, QStringLiteral("id"));
    const std::optional<QString> email = ClientsIndexDoc::textField(entry, QStringLiteral("email"));
    c.m_name = ClientsIndexDoc::textField(entry, QStringLiteral("name"));
    c.m_phone = ClientsIndexDoc::textField(entry, QStringLiteral("phone"));

    const bool hasEmail = email && !email->isEmpty();
    if (id && !id->trimmed().isEmpty()) c.m_id = *id;
    else if (hasEmail) c.m_id = *email;
    else c.m_id = key;
    if (hasEmail) c.m_email = email;
    else if (id) c.m_email = id;

    std::optional<QString> letter = ClientsIndexDoc::textField(entry, QStringLiteral("firstLetter"));
    if (!letter) letter = ClientsIndexDoc::textField(entry, QStringLiteral("indexLetter"));
    c.m_firstLetter = (letter ? *letter : computeIndexLetter(c.m_name)).toUpper();

    const QString phone = c.m_phone.value_or(QString());
    c.m_haystack = normalizeSearchText(c.m_name.value_or(QString()) + QLatin1Char(' ') + c.m_email.value_or(QString()) +
                                       QLatin1Char(' ') + phone);
    c.m_phoneDigits = digitsOf(phone);
    c.m_comparablePhoneDigits = comparablePhoneDigits(c.m_phoneDigits);
    c.m_nameLower = lowerText(c.m_name.value_or(QString()));
    c.m_emailLower = lowerText(c.m_email.value_or(QString()));
    return c;
}

QString ClientDoc::initials() const {
    const QString trimmed = m_name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("?");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    // The first character of a word, a surrogate pair kept whole.
    const auto firstOf = [](const QString &word) {
        if (word.isEmpty()) return QString();
        return word.at(0).isHighSurrogate() && word.size() > 1 ? word.left(2) : word.left(1);
    };
    QString out;
    if (!words.isEmpty()) out += firstOf(words.at(0));
    if (words.size() >= 2) out += firstOf(words.at(1));
    out = out.toUpper();
    return out.isEmpty() ? QStringLiteral("?") : out;
}

bool ClientDoc::matchesQuery(const QString &query) const { return matches(ClientQuery::from(query)); }

bool ClientDoc::matches(const ClientQuery &query) const {
    if (query.isEmpty()) return true;
    bool allWords = true;
    for (const QString &w : query.words) {
        if (!m_haystack.contains(w)) {
            allWords = false;
            break;
        }
    }
    if (allWords) return true;
    if (query.digits.isEmpty()) return false;
    return m_phoneDigits.contains(query.digits) || m_comparablePhoneDigits.contains(query.comparableDigits);
}

bool ClientDoc::lessThan(const ClientDoc &a, const ClientDoc &b) {
    const int byName = QString::compare(a.m_nameLower, b.m_nameLower, Qt::CaseSensitive);
    if (byName != 0) return byName < 0;
    return QString::compare(a.m_emailLower, b.m_emailLower, Qt::CaseSensitive) < 0;
}

}  // namespace clients_index
