#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

namespace docs {

// A failed document operation. The code is one of the store's error codes
// ("not-found", "already-exists", "failed-precondition", "aborted", "permission-denied",
// "invalid-argument", "unavailable", "deadline-exceeded", "internal", "unauthenticated").
class DocsError : public std::exception {
public:
    DocsError(QString code, QString message);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

    // The HTTP status that carries this code on the wire, and back.
    static int httpStatusForCode(const QString &code);
    static QString codeForHttpStatus(int status);
    // The REST status name ("NOT_FOUND") for a code ("not-found"), and back.
    static QString statusNameForCode(const QString &code);
    static QString codeForStatusName(const QString &statusName);

private:
    QString m_code;
    QString m_message;
    std::string m_what;
};

}  // namespace docs
