#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

namespace cloud {

// A refused authentication request. The message is the public error text that clients match
// ("EMAIL_EXISTS", "WEAK_PASSWORD : Password should be at least 6 characters", ...): its first
// word is the code.
class AuthError : public std::exception {
public:
    explicit AuthError(QString message, int httpStatus = 400)
        : m_message(std::move(message)), m_status(httpStatus), m_what(m_message.toStdString()) {}

    const QString &message() const { return m_message; }
    int httpStatus() const { return m_status; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    int m_status;
    std::string m_what;
};

}  // namespace cloud
