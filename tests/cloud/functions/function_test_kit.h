#pragma once

// A backend on a temporary data folder for the tests of the server functions and the media
// worker, and a way to wait for a task and keep its failure.

#include "cloud/functions/function_host.h"
#include "cloud/http/cloud_server.h"
#include "cloud/media/media_worker.h"
#include "platform/desktop/settings_store.h"
#include "platform/net/http_client.h"
#include "platform/net/id_token_provider.h"
#include "support/test_support.h"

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

namespace detail {
template <class T>
QCoro::Task<> capture(QCoro::Task<T> task, Outcome<std::conditional_t<std::is_void_v<T>, std::monostate, T>> *out,
                      bool *done) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value = std::monostate{};
        } else {
            out->value = co_await task;
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    *done = true;
}
}  // namespace detail

// Runs the event loop until the task has ended.
template <class T>
auto run(QCoro::Task<T> task) {
    Outcome<std::conditional_t<std::is_void_v<T>, std::monostate, T>> out;
    bool done = false;
    auto waiter = detail::capture(std::move(task), &out, &done);
    testsupport::waitFor([&] { return done; }, 20000);
    if (!done) out.error = std::make_exception_ptr(std::runtime_error("the task did not end in time"));
    return out;
}

// Bearer tokens the test backend understands: "user:<uid>" is that signed-in user (e-mail
// "<uid>@test.ba"); every other non-empty token is refused.
inline QString tokenFor(const QString &uid) { return QStringLiteral("user:") + uid; }

class Backend {
public:
    explicit Backend(const QString &dataDir = {}) {
        m_dataDir = dataDir.isEmpty() ? m_temp.path() : dataDir;
        m_server = std::make_unique<cloud::CloudServer>(cloud::CloudOptions{m_dataDir});
        m_server->context().setCallerResolver([](const QString &token) {
            cloud::CallerResolution r;
            if (token.isEmpty()) return r;
            if (!token.startsWith(QLatin1String("user:"))) {
                r.error = QStringLiteral("invalid token");
                return r;
            }
            const QString uid = token.mid(5);
            r.caller = cloud::Caller::user(uid, uid + QStringLiteral("@test.ba"), true);
            return r;
        });
        QString error;
        m_listening = m_server->listen(QHostAddress::LocalHost, 0, &error);
        if (!m_listening) qWarning().noquote() << "test backend:" << error;
        m_settings.reset(new QTemporaryDir);
        platform::SettingsStore::useFolder(m_settings->path());
        platform::IdTokenProvider::clear();
    }
    ~Backend() { platform::IdTokenProvider::clear(); }

    bool listening() const { return m_listening; }
    cloud::CloudServer &server() { return *m_server; }
    cloud::FunctionHost &functions() { return *m_server->part<cloud::FunctionHost>(); }
    cloud::MediaWorker &media() { return *m_server->part<cloud::MediaWorker>(); }
    const QString &dataDir() const { return m_dataDir; }
    QString url(const QString &path = {}) const { return m_server->baseUrl().toString() + path; }

    // The desk's ID token from now on ("" = nobody signed in).
    static void signIn(const QString &uid) {
        const QString token = uid.isEmpty() ? QString() : tokenFor(uid);
        platform::IdTokenProvider::setSource([token]() -> QCoro::Task<QString> { return tokenTask(token); });
    }

    // A raw exchange with the backend.
    platform::HttpResponse send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                                const QString &token = {}, const QByteArray &contentType = "application/json") {
        platform::HttpRequest request;
        request.method = method;
        request.url = QUrl(url(path));
        if (!contentType.isEmpty()) request.headers.append({"Content-Type", contentType});
        if (!token.isEmpty()) request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
        request.body = body;
        auto out = run(platform::HttpClient::send(request));
        return out.value.value_or(platform::HttpResponse{});
    }

private:
    static QCoro::Task<QString> tokenTask(QString token) { co_return token; }

    QTemporaryDir m_temp;
    std::unique_ptr<QTemporaryDir> m_settings;
    QString m_dataDir;
    std::unique_ptr<cloud::CloudServer> m_server;
    bool m_listening = false;
};

}  // namespace testkit
