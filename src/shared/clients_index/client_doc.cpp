/*
 * Builds a client from one index entry and prepares the texts that searching and sorting need.
 * ClientDoc::fromIndexMap settles the id, email and letter with their fallbacks, then writes the
 * search text, lowered name, lowered email and phone digits one after another into a single string
 * and notes where the parts end. matches and lessThan then work on these prepared texts instead of
 * converting the fields for every comparison.
 */
#include "shared/clients_index/client_doc.h"

#include "shared/clients_index/clients_index_doc.h"

#include <QtCore/QRegularExpression>

namespace clients_index {

namespace {

// The letters as fixed texts: a snapshot files thousands of clients under these, and a fixed
// text is shared without being allocated or counted.
const QString kLetters[26] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                              QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H"),
                              QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K"), QStringLiteral("L"),
                              QStringLiteral("M"), QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("P"),
                              QStringLiteral("Q"), QStringLiteral("R"), QStringLiteral("S"), QStringLiteral("T"),
                              QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("W"), QStringLiteral("X"),
                              QStringLiteral("Y"), QStringLiteral("Z")};

// The fields a client is read from, found in one pass over its entry.
struct EntryFields {
    // These point into the entry passed to the constructor and stay valid only while that map
    // lives unchanged. Null means the field is missing.
    const QVariant *id = nullptr;
    const QVariant *email = nullptr;
    const QVariant *name = nullptr;
    const QVariant *phone = nullptr;
    const QVariant *firstLetter = nullptr;
    const QVariant *indexLetter = nullptr;

    explicit EntryFields(const QVariantMap &entry) {
        for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
            const QString &k = it.key();
            const QVariant *v = &it.value();
            if (k == QLatin1String("id")) id = v;
            else if (k == QLatin1String("email")) email = v;
            else if (k == QLatin1String("name")) name = v;
            else if (k == QLatin1String("phone")) phone = v;
            else if (k == QLatin1String("firstLetter")) firstLetter = v;
            else if (k == QLatin1String("indexLetter")) indexLetter = v;
        }
    }
};

std::optional<QString> textOf(const QVariant *v) { return v ? ClientsIndexDoc::textValue(*v) : std::nullopt; }

}  // namespace

// " anna" gives "A", while "7 Days" and "Émile" give "#", because accents are not removed and
// anything outside A to Z shares that one group.
QString computeIndexLetter(const std::optional<QString> &name) {
    const QStringView trimmed = name ? QStringView(*name).trimmed() : QStringView();
    if (trimmed.isEmpty()) return QStringLiteral("#");
    const char16_t first = trimmed.at(0).toUpper().unicode();
    if (first >= u'A' && first <= u'Z') return kLetters[first - u'A'];
    return QStringLiteral("#");
}

ClientDoc ClientDoc::fromIndexMap(const QString &key, const QVariantMap &entry) {
    ClientDoc c;
    c.m_key = key;
    const EntryFields fields(entry);
    const std::optional<QString> id = textOf(fields.id);
    const std::optional<QString> email = textOf(fields.email);
    c.m_name = textOf(fields.name);
    c.m_phone = textOf(fields.phone);

    const bool hasEmail = email && !email->isEmpty();
    // A blank id does not count, but an accepted one is kept untrimmed. The entry's key is the
    // last resort.
    if (id && !id->trimmed().isEmpty()) c.m_id = *id;
    else if (hasEmail) c.m_id = *email;
    else c.m_id = key;
    // Without a usable email the id stands in for it, even a blank one; with neither, the email
    // stays unset.
    if (hasEmail) c.m_email = email;
    else if (id) c.m_email = id;

    std::optional<QString> letter = textOf(fields.firstLetter);
    if (!letter) letter = textOf(fields.indexLetter);
    // A stored letter is upper-cased but not checked against the name; the letter is computed only
    // when neither field gives a text.
    c.m_firstLetter = (letter ? std::move(*letter) : computeIndexLetter(c.m_name)).toUpper();

    // A static empty text, so the references below have something lasting to bind to when a field
    // is missing and no text is copied.
    static const QString kNone;
    const QString &name = c.m_name ? *c.m_name : kNone;
    const QString &shownEmail = c.m_email ? *c.m_email : kNone;
    const QString &phone = c.m_phone ? *c.m_phone : kNone;
    // Name, email and phone each go in twice, once in the search text and once in a part of their
    // own, hence the factor of 2.
    c.m_worked.reserve(2 * (name.size() + shownEmail.size() + phone.size()) + 3);
    appendSearchText(c.m_worked, {name, shownEmail, phone});
    // Each mark is the length right after its part was added, so appends and marks must stay in
    // this order. If the search text has 20 characters and the lowered name 4, the marks are 20
    // and 24.
    c.m_haystackEnd = c.m_worked.size();
    appendLowerText(c.m_worked, name);
    c.m_nameEnd = c.m_worked.size();
    appendLowerText(c.m_worked, shownEmail);
    c.m_emailEnd = c.m_worked.size();
    appendDigits(c.m_worked, phone);
    // Reads the phone digits back from the prepared text, so it has to follow the append above.
    c.m_comparableFrom = comparablePhoneDigitsStart(c.phoneDigits());
    return c;
}

// Uses the first two words, so "anna maria smith" gives "AM" and a single word gives one letter.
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

// Parses the query on every call; to test many clients, build the ClientQuery once and call
// matches.
bool ClientDoc::matchesQuery(const QString &query) const { return matches(ClientQuery::from(query)); }

// Every word must occur somewhere in the search text, in any order. If one is missing, the phone
// digits can still make the match.
bool ClientDoc::matches(const ClientQuery &query) const {
    if (query.isEmpty()) return true;
    bool allWords = true;
    const QStringView text = haystack();
    for (const QString &w : query.words) {
        if (!text.contains(w)) {
            allWords = false;
            break;
        }
    }
    if (allWords) return true;
    // Needed because every text contains the empty text, so a query without digits would otherwise
    // match each client.
    if (query.digits.isEmpty()) return false;
    const QStringView digits = phoneDigits();
    return digits.contains(query.digits) || digits.mid(m_comparableFrom).contains(query.comparableDigits);
}

// Equal names are ordered by email, and two clients equal in both are not less than each other, as
// sorting requires. Case-sensitive comparison is enough because the texts are already lowered.
bool ClientDoc::lessThan(const ClientDoc &a, const ClientDoc &b) {
    const int byName = a.nameLower().compare(b.nameLower(), Qt::CaseSensitive);
    if (byName != 0) return byName < 0;
    return a.emailLower().compare(b.emailLower(), Qt::CaseSensitive) < 0;
}

}  // namespace clients_index
