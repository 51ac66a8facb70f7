#pragma once

// The key under which the clients index files a client: an e-mail address with its "@", ".",
// "+" and "/" spelled out, any other client id with only its "/" spelled out. Every reader and
// writer of the index, in the desk and in the backend, goes through these.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace clients_index {

class ClientIndexKey {
public:
    // Trimmed, lower-cased; "@" -> "__at__", "." -> "__dot__", "+" -> "__plus__",
    // "/" -> "__slash__".
    static QString fromEmail(const QString &email);
    // Trimmed, case kept, "/" -> "__slash__" and nothing else.
    static QString fromClientId(const QString &clientId);
    // The key of a client known by its id (and e-mail): a non-blank id by the e-mail rule when
    // it holds "@", else by the id rule; a blank id by the e-mail rule on the e-mail.
    static QString forClient(const QString &clientId, const QString &email);
    // The older spelling some writers used for ids: trimmed (lower-cased in the e-mail form) with
    // all four signs spelled out whatever the id. It differs from forClient only for ids without
    // "@" that hold "." or "+"; the deletion clears it too so that no stray entry is left.
    static QString legacyVariant(const QString &text, bool emailForm);

    // Every key under which a client may stand: forClient of the id, the e-mail key of the
    // record's e-mail, and the legacy variant; blank and repeated ones left out.
    static QStringList allKeysFor(const QString &clientId, const QString &recordEmail);
};

}  // namespace clients_index
