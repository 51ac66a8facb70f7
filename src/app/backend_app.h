#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace docs {
class Firestore;
}
namespace platform {
class AuthClient;
}

namespace app {

// The backend project's options, read from the local settings ("firebase/…"); only the API key
// and the project id are used by the desk.
struct BackendProjectOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;

    static BackendProjectOptions fromSettings();
};

// The default backend app: the authentication and documents clients of the backend at
// "backend/url", made once and kept for the run.
class BackendApp {
public:
    // Makes the clients and installs them as the application's. Throws AppError when no usable
    // backend address is set.
    static void initializeApp();
    static bool isInitialized();
    static const BackendProjectOptions &options();

    // The session file's name for a backend: the embedded one keeps one session whatever port it
    // listens on; another backend has its own.
    static QString sessionName(const QUrl &baseUrl, const QString &projectId);

    // Tests: removes the clients again.
    static void shutdownForTesting();
};

}  // namespace app
