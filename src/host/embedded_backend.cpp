/*
 * Runs the cloud server inside the application, on a thread of its own, listening on the local
 * machine only. A start prepares the data folder, tries the preferred port and then any free one,
 * and on a first start fills in demo accounts and documents. It can be called directly or run on a
 * pool thread and awaited; in the second case the object must stay alive until that work ends,
 * which the destructor ensures. The addresses are meaningful only after a successful start.
 */
#include "host/embedded_backend.h"

#include "cloud/auth/auth_part.h"
#include "cloud/auth/caller.h"
#include "cloud/cli/demo_seed.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/documents_service.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/write_builder.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <QCoro/QCoroFuture>

namespace host {

EmbeddedBackend::EmbeddedBackend(Options options) : m_options(std::move(options)) {
    if (m_options.dataDir.isEmpty()) m_options.dataDir = defaultDataDir();
}

EmbeddedBackend::~EmbeddedBackend() {
    // A window closed before the backend answered: the start's thread still uses this object.
    m_starting.waitForFinished();
    // Must follow the wait, because a start still in progress may be about to create the server
    // thread that is stopped here.
    stop();
}

EmbeddedBackend::StartResult EmbeddedBackend::startCaught() {
    StartResult out;
    // A start can fail by returning false or by throwing; both end up as a result with an error
    // text.
    try {
        out.ok = start(&out.error);
    } catch (const std::exception &e) {
        out.ok = false;
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

QCoro::Task<EmbeddedBackend::StartResult> EmbeddedBackend::startInBackground() {
    m_starting = QtConcurrent::run(&EmbeddedBackend::startCaught, this);
    // Awaits a copy that shares the same state, while the member stays behind for the destructor
    // to wait on. Nothing after the wait touches the object.
    QFuture<StartResult> starting = m_starting;
    const StartResult result = co_await starting;
    co_return StartResult(result);
}

QString EmbeddedBackend::defaultDataDir() {
    const QString env = qEnvironmentVariable("ZENTAVO_DATA_DIR");
    if (!env.isEmpty()) return env;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("backend"));
}

QString EmbeddedBackend::functionsUrl() const {
    // Trailing slashes are dropped so that the parts are joined by exactly one.
    QString origin = m_baseUrl.toString();
    while (origin.endsWith(u'/')) origin.chop(1);
    return origin + u'/' + m_options.projectId + u'/' + m_options.region;
}

bool EmbeddedBackend::start(QString *error) {
    // Calling again while the server runs is harmless and leaves the error text untouched.
    if (m_thread && m_thread->isRunning()) return true;
    const QDir dir(m_options.dataDir);
    // Has to be decided before the folder is created and the server writes into it. A folder with
    // even one hidden file does not count as a first start.
    const bool firstStart = !dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (!QDir().mkpath(m_options.dataDir)) {
        if (error) *error = QStringLiteral("The data folder %1 cannot be created.").arg(m_options.dataDir);
        return false;
    }
    QFile::setPermissions(m_options.dataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    cloud::CloudOptions options;
    options.dataDir = m_options.dataDir;
    options.projectId = m_options.projectId;
    m_thread = std::make_unique<cloud::CloudThread>(options);
    QString failure;
    bool started = false;
    if (m_options.preferredPort != 0) {
        started = m_thread->start(QHostAddress::LocalHost, m_options.preferredPort, &failure);
        // Taken by another program since the last start: any free port will do.
        if (!started) m_thread = std::make_unique<cloud::CloudThread>(options);
    }
    // Port 0 asks the system for a free port, so the real address is read back from the thread
    // below.
    if (!started) started = m_thread->start(QHostAddress::LocalHost, 0, &failure);
    if (!started) {
        m_thread.reset();
        if (error) *error = failure;
        return false;
    }
    m_baseUrl = m_thread->baseUrl();
    // Needs the running server. A failed seeding is kept in the seed error and does not fail the
    // start.
    if (firstStart && m_options.seedDemoOnFirstStart) seedDemo();
    return true;
}

void EmbeddedBackend::stop() {
    if (m_thread) m_thread->stop();
    m_thread.reset();
}

void EmbeddedBackend::seedDemo() {
    cloud::DemoSeed::Result result;
    QString failure;
    // The lambda fills the result and the failure by reference and both are read right after, so
    // this relies on the call returning only once the lambda is done. Exceptions are turned into
    // text inside it, so that none leaves the server's thread.
    m_thread->runOnThread([&](cloud::CloudServer &server) {
        try {
            auto *auth = server.part<cloud::AuthPart>();
            auto *documents = server.part<cloud::DocumentsService>();
            if (!auth || !documents) throw std::runtime_error("the backend has no accounts or documents");
            cloud::DocumentStore &store = documents->store();
            result = cloud::DemoSeed::run(auth->accounts(), [&store](const cloud::DemoSeed::Documents &docs) {
                QList<docs::Write> writes;
                for (const auto &[path, fields] : docs) writes << docs::WriteBuilder::set(path, fields);
                store.commit(cloud::Caller::system(), writes);
            });
        } catch (const docs::DocsError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    if (!failure.isEmpty()) {
        m_seedError = failure;
        return;
    }
    const QString path = QDir(m_options.dataDir).filePath(QStringLiteral("demo-credentials.txt"));
    QString writeError;
    if (!cloud::DemoSeed::writeCredentials(path, result, &writeError)) {
        m_seedError = writeError;
        return;
    }
    // Reached only when both the data and the credentials file were written.
    m_seeded = true;
    m_demoEmail = result.email;
    m_credentialsPath = path;
}

}  // namespace host
