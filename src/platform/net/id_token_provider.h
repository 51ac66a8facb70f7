#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace platform {

// Where the clients of the server functions and of the media worker get the signed-in user's
// ID token. One per process, as the desk has one signed-in user and those clients are stateless
// helpers called from anywhere: the backend's clients (app::BackendApp) install the
// authentication client's source while they live; tests install their own.
class IdTokenProvider {
public:
    // Yields the current ID token, or "" when nobody is signed in. It may hand out a cached
    // token; its failures reach the caller unchanged.
    using Source = std::function<QCoro::Task<QString>()>;

    static void setSource(Source source);
    static void clear();
    // "" when no source is installed.
    static QCoro::Task<QString> currentToken();
};

}  // namespace platform
