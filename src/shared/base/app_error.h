#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

namespace base {

// The failure of an application operation, carrying the text a user is shown.
// `what()` gives the text in the form screens embed it ("Exception: <message>" for an
// exception, "Bad state: <message>" for a state error, ...); `message()` the bare message.
class AppError : public std::exception {
public:
    enum class Kind {
        Exception,      // "Exception: <message>"
        StateError,     // "Bad state: <message>"
        ArgumentError,  // "Invalid argument(s): <message>"
        FormatError,    // "FormatException: <message>"
        Plain,          // "<message>"
    };

    explicit AppError(QString message, Kind kind = Kind::Exception);

    static AppError exception(QString message) { return AppError(std::move(message), Kind::Exception); }
    static AppError stateError(QString message) { return AppError(std::move(message), Kind::StateError); }
    static AppError argumentError(QString message) { return AppError(std::move(message), Kind::ArgumentError); }
    static AppError formatError(QString message) { return AppError(std::move(message), Kind::FormatError); }
    static AppError plain(QString message) { return AppError(std::move(message), Kind::Plain); }

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    // The shown form, as what() gives it.
    QString text() const { return QString::fromStdString(m_what); }
    const char *what() const noexcept override { return m_what.c_str(); }

    // The shown text of any exception: AppError's text(), a DocsError's message, else what().
    static QString textOf(const std::exception &e);
    // The bare message of any exception: AppError's message() (without its "Exception: "
    // form), a DocsError's message, else what().
    static QString messageOf(const std::exception &e);

private:
    QString m_message;
    Kind m_kind;
    std::string m_what;
};

}  // namespace base
