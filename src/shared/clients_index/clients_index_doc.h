#pragma once

// The clients index: one document ("meta/clients_index" below the business) that lists every
// client of a business. A client's entry can stand in three forms, all merged by the readers:
//   "clients"                      a map key -> entry (written outside the desk)
//   "clients.<key>"                one whole entry (a single field name holding dots)
//   "clients.<key>.<field>"        one field of an entry
// A literal field always beats the nested map, and a single field beats the whole entry: the
// literal names are taken in the byte order of their UTF-8 form, so "clients.k" comes before
// "clients.k.name". The letter marks ("letters.<L>.<key>") and "updatedAt" are not read.

#include "shared/clients_index/client_doc.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace clients_index {

class ClientsIndexDoc {
public:
    // The entries of the document, key -> merged entry, in key order; empty entries left out.
    static QMap<QString, QVariantMap> mergeEntries(const QVariantMap &data);
    // One ClientDoc per merged entry, in the list order (ClientDoc::lessThan).
    static QList<ClientDoc> parse(const QVariantMap &data);

    // The names of the literal forms.
    static QString wholeEntryField(const QString &key);                         // "clients.<key>"
    static QString entryField(const QString &key, const QString &field);        // "clients.<key>.<field>"
    static QString letterMarkField(const QString &letter, const QString &key);  // "letters.<L>.<key>"

    // The letter a manually added client is filed under: the upper-cased first character of the
    // trimmed name, else of the e-mail, else "#" (not limited to A-Z).
    static QString manualEntryLetter(const QString &name, const QString &email);

    // A text field of an entry: a text as stored; a number or a flag as its text form; anything
    // else (absent, null, a map, a list) as absent.
    static std::optional<QString> textField(const QVariantMap &entry, const QString &field);
    // The same rule for one value already found.
    static std::optional<QString> textValue(const QVariant &value);

    // The document's size after merging `mergeFields` (as a merging set writes them) into
    // `current`, counted as the store counts it against its limit.
    static qint64 sizeAfterMerge(const QVariantMap &current, const QVariantMap &mergeFields);
    // True when that size passes the store's limit for one document.
    static bool wouldPassLimit(const QVariantMap &current, const QVariantMap &mergeFields);

    // The user's message for a write the full index refused (Bosnian, English).
    static QString fullMessage(bool english);
};

}  // namespace clients_index
