#pragma once

// One client of the client book as the list shows it, read from one merged entry of the
// clients index: an immutable value that also keeps the client's search text, worked out once
// per snapshot so that a keystroke only compares.

#include "shared/clients_index/client_search.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace clients_index {

// "#" for a blank or absent name; else the first UTF-16 code unit upper-cased when it lies from
// "A" to "Z", else "#" (letters with marks, Cyrillic, digits and signs alike).
QString computeIndexLetter(const std::optional<QString> &name);

class ClientDoc {
public:
    ClientDoc() = default;

    // `key` is the entry's key in the index; `entry` the merged entry. A field of another type
    // than expected reads as its text form when it is a number or a flag, else as absent.
    static ClientDoc fromIndexMap(const QString &key, const QVariantMap &entry);

    const QString &key() const { return m_key; }
    // The entry's "id"; when blank, its "email" when not empty, else the key. Never empty for an
    // entry read from the index.
    const QString &id() const { return m_id; }
    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &phone() const { return m_phone; }
    // The entry's "email" when not empty, else its "id" (a client without an e-mail is shown and
    // searched by its id).
    const std::optional<QString> &email() const { return m_email; }
    // The stored "firstLetter", else "indexLetter", else computeIndexLetter(name); upper-cased.
    const QString &firstLetter() const { return m_firstLetter; }

    // One or two upper-cased first letters of the first two words of the name; "?" for none.
    QString initials() const;

    bool matchesQuery(const QString &query) const;
    bool matches(const ClientQuery &query) const;

    // The list order: lower-cased name, then lower-cased e-mail, by UTF-16 code units.
    static bool lessThan(const ClientDoc &a, const ClientDoc &b);

private:
    QString m_key;
    QString m_id;
    std::optional<QString> m_name;
    std::optional<QString> m_phone;
    std::optional<QString> m_email;
    QString m_firstLetter;
    // Worked out once, one after another in one text (a book of thousands of clients makes
    // one block each rather than four): the normalised "name email phone", the sort keys (the
    // lower-cased name and e-mail) and the phone's digits, and where their comparable form
    // starts in them.
    QStringView haystack() const { return QStringView(m_worked).first(m_haystackEnd); }
    QStringView nameLower() const { return QStringView(m_worked).sliced(m_haystackEnd, m_nameEnd - m_haystackEnd); }
    QStringView emailLower() const { return QStringView(m_worked).sliced(m_nameEnd, m_emailEnd - m_nameEnd); }
    QStringView phoneDigits() const { return QStringView(m_worked).sliced(m_emailEnd); }
    QString m_worked;
    qsizetype m_haystackEnd = 0;
    qsizetype m_nameEnd = 0;
    qsizetype m_emailEnd = 0;
    qsizetype m_comparableFrom = 0;
};

}  // namespace clients_index
