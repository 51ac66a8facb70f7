#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace docs {
class Firestore;
}
namespace platform {
class AuthClient;
class BackendAddresses;
class SessionStorage;
class SettingsStore;
}  // namespace platform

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

    static BackendProjectOptions fromSettings(const platform::SettingsStore &settings);
};

// The clients of one backend for the run: authentication and documents, the documents client
// following the signed-in user's token. While it lives, the authentication client is also the
// token source of the server functions and the media worker (platform::IdTokenProvider).
class BackendApp {
public:
    // The clients of the backend at "backend/url". Throws AppError when no usable backend
    // address is set.
    static std::unique_ptr<BackendApp> connect(platform::SettingsStore &settings);

    // `storage`: where the session outlives the run (none: this run only). Several `baseUrls`:
    // servers of one backend, the first used until it stops answering (BackendAddresses).
    BackendApp(const QUrl &baseUrl, BackendProjectOptions options, std::shared_ptr<platform::SessionStorage> storage);
    BackendApp(const QList<QUrl> &baseUrls, BackendProjectOptions options,
               std::shared_ptr<platform::SessionStorage> storage);
    ~BackendApp();
    BackendApp(const BackendApp &) = delete;
    BackendApp &operator=(const BackendApp &) = delete;

    platform::AuthClient &auth() const { return *m_auth; }
    docs::Firestore &firestore() const { return *m_firestore; }
    const QUrl &baseUrl() const { return m_baseUrl; }
    const BackendProjectOptions &options() const { return m_options; }

    // The session file's name for a backend: the embedded one keeps one session whatever port it
    // listens on; another backend has its own.
    static QString sessionName(const QUrl &baseUrl, const QString &projectId, bool embedded);

private:
    QUrl m_baseUrl;
    BackendProjectOptions m_options;
    std::unique_ptr<platform::BackendAddresses> m_addresses;
    std::unique_ptr<platform::AuthClient> m_auth;
    std::unique_ptr<docs::Firestore> m_firestore;
};

}  // namespace app
