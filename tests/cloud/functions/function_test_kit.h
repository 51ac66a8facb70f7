#pragma once

// The real local backend for the tests of the server functions and the media worker: accounts
// made in it, owner records granting businesses, the desk's side signed in as one of them.

#include "cloud/functions/function_host.h"
#include "cloud/http/cloud_server.h"
#include "cloud/media/media_worker.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/settings_store.h"
#include "platform/net/backend_settings.h"
#include "platform/net/http_client.h"
#include "platform/net/id_token_provider.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_support.h"

#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace testkit {

template <class T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return value.has_value(); }
    // The failure as the exception of type E, or nullopt when it failed otherwise (or not at all).
    template <class E>
    std::optional<E> errorAs() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
    QString errorText() const {
        if (!error) return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
        }
        return QStringLiteral("(not a std::exception)");
    }
};

// Runs the task to its end and keeps its result or its failure.
template <class T>
auto run(QCoro::Task<T> task) {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    Outcome<Value> out;
    try {
        if constexpr (std::is_void_v<T>) {
            testsupport::await(std::move(task));
            out.value = std::monostate{};
        } else {
            out.value = testsupport::await(std::move(task));
        }
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

class Backend {
public:
    static inline const QString kPassword = QStringLiteral("lozinka-123");

    Backend() {
        platform::SettingsStore::useFolder(m_settings.path());
        platform::SettingsStore::instance().setString(platform::BackendSettings::kBackendUrl, url());
        platform::IdTokenProvider::clear();
    }
    ~Backend() {
        platform::IdTokenProvider::clear();
        m_clients.clear();
    }

    testsupport::TestCloud &cloud() { return m_cloud; }
    cloud::CloudServer &server() { return m_cloud.server(); }
    cloud::FunctionHost &functions() { return *server().part<cloud::FunctionHost>(); }
    QString dataDir() const { return m_cloud.dataDir(); }
    QString url(const QString &path = {}) const { return m_cloud.baseUrl().toString() + path; }
    static QString emailOf(const QString &name) { return name + QStringLiteral("@test.ba"); }

    // An account "<name>@test.ba" whose owner record grants `businessPaths` with `role`.
    void addUser(const QString &name, const QStringList &businessPaths = {}, const QString &role = "owner") {
        addAccount(name);
        QVariantList levels;
        for (const QString &path : businessPaths) levels.append(QVariantMap{{"businessPath", path}, {"role", role}});
        m_cloud.seed("owners/" + emailOf(name), {{"active", true}, {"email", emailOf(name)}, {"accessLevels", levels}});
    }

    // An account without an owner record.
    void addAccount(const QString &name) { testsupport::createAccount(server(), emailOf(name), kPassword); }

    // The desk's user from now on ("" = nobody signed in).
    void signIn(const QString &name) {
        if (name.isEmpty()) platform::IdTokenProvider::clear();
        else platform::IdTokenProvider::setSource(client(name).tokenSource());
    }
    // A current ID token of the user.
    QString tokenOf(const QString &name) { return testsupport::await(client(name).getIdToken()); }

    // A raw exchange with the backend.
    platform::HttpResponse send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                                const QString &token = {}, const QByteArray &contentType = "application/json") {
        platform::HttpRequest request;
        request.method = method;
        request.url = QUrl(url(path));
        if (!contentType.isEmpty()) request.headers.append({"Content-Type", contentType});
        if (!token.isEmpty()) request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
        request.body = body;
        return testsupport::await(platform::HttpClient::send(request));
    }

private:
    platform::AuthClient &client(const QString &name) {
        auto &slot = m_clients[name];
        if (!slot) slot = testsupport::signedInClient(m_cloud.baseUrl(), emailOf(name), kPassword);
        return *slot;
    }

    QTemporaryDir m_settings;
    testsupport::TestCloud m_cloud{testsupport::TestCloud::Access::Rules};
    std::map<QString, std::unique_ptr<platform::AuthClient>> m_clients;
};

}  // namespace testkit
