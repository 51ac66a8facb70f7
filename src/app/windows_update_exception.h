#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

namespace app {

// A failure of the automatic update, worded for the user; the update screen shows `message()`.
class WindowsUpdateException : public std::exception {
public:
    explicit WindowsUpdateException(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

}  // namespace app
