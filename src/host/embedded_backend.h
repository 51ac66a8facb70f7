#pragma once

#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <memory>

namespace cloud {
class CloudThread;
}

namespace host {

// The desk's own backend: the cloud library on a thread of its own, on 127.0.0.1 at a free
// port, with its data in the user's application-data folder. On the first start (an empty data
// folder) it creates the demo business and writes the demo owner's credentials to a file that
// only the user can read.
class EmbeddedBackend {
public:
    struct Options {
        QString dataDir;  // "" = defaultDataDir()
        QString projectId = QStringLiteral("zentavo-local");
        QString region = QStringLiteral("europe-west3");
        bool seedDemoOnFirstStart = true;
        // The port of the previous start, tried first: picture addresses stored by the media
        // worker name the port, so they keep working while it stays the same. 0: any free port.
        quint16 preferredPort = 0;
    };

    // The setting that remembers the port between starts.
    static inline const QString portSetting = QStringLiteral("backend/embeddedPort");

    explicit EmbeddedBackend(Options options);
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend &) = delete;
    EmbeddedBackend &operator=(const EmbeddedBackend &) = delete;

    // The folder: ZENTAVO_DATA_DIR when set, else "backend" in the application-data folder.
    static QString defaultDataDir();

    // Starts the backend and, on a first start, seeds the demo. False (with `error`) when the
    // backend could not start; a failed demo seed is reported by seedError() only.
    bool start(QString *error = nullptr);

    struct StartResult {
        bool ok = false;
        QString error;
    };
    // start() on a worker thread, awaited: loading the stored documents and seeding the demo do
    // not hold up the window. The destructor waits for a start still running.
    QCoro::Task<StartResult> startInBackground();
    void stop();

    QUrl baseUrl() const { return m_baseUrl; }
    quint16 port() const { return quint16(m_baseUrl.port()); }
    // The server functions' base: "<origin>/<project id>/<region>".
    QString functionsUrl() const;
    const QString &dataDir() const { return m_options.dataDir; }

    bool seededDemo() const { return m_seeded; }
    const QString &demoEmail() const { return m_demoEmail; }
    const QString &credentialsPath() const { return m_credentialsPath; }
    const QString &seedError() const { return m_seedError; }

private:
    void seedDemo();
    StartResult startCaught();

    QFuture<StartResult> m_starting;

    Options m_options;
    std::unique_ptr<cloud::CloudThread> m_thread;
    QUrl m_baseUrl;
    bool m_seeded = false;
    QString m_demoEmail;
    QString m_credentialsPath;
    QString m_seedError;
};

}  // namespace host
