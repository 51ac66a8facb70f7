#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <exception>
#include <string>

namespace platform {

// A failed call of the platform functions client. `code` is one of the callable codes
// ("invalid-argument", "permission-denied", "not-found", "unavailable", "internal", ...);
// `message` is the server's message, "" when it gave none (callers then use their own text).
class FunctionsError : public std::exception {
public:
    FunctionsError(QString code, QString message, QVariant details = {});

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariant &details() const { return m_details; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
    std::string m_what;
};

}  // namespace platform
