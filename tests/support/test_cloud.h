#pragma once

#include "cloud/http/cloud_server.h"
#include "cloud/store/document_store.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/document.h"
#include "platform/docs/model/write.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

// The real backend for a test: CloudServer on 127.0.0.1 at a free port, with a temporary data
// folder, on the test's own thread (so waiting on a client's task also serves its requests).
// Seeds and reads documents directly as the system caller. Under ZD_TEST_STORE=postgresql (the
// store suites' second run) every TestCloud keeps its store in a new database of the tests'
// own PostgreSQL cluster (TestPostgres).
class TestCloud {
public:
    // Whether the access rules guard the documents. Open lets every caller do everything, for
    // tests of other matters; Rules is the backend as it runs.
    enum class Access { Open, Rules };
    explicit TestCloud(Access access = Access::Open);
    // With options of the test's own (short token lifetimes, small limits) over the usual ones.
    TestCloud(Access access, const std::function<void(cloud::CloudOptions &)> &configure);
    // Another server on the database of `first` (which keeps its store in PostgreSQL), with the
    // same signing secret and media folder and a data folder of its own.
    TestCloud(Access access, const TestCloud &first);
    ~TestCloud();
    TestCloud(const TestCloud &) = delete;
    TestCloud &operator=(const TestCloud &) = delete;

    QUrl baseUrl() const { return m_baseUrl; }
    QString projectId() const { return m_options.projectId; }
    QString dataDir() const { return m_options.dataDir; }
    const cloud::CloudOptions &options() const { return m_options; }
    bool isRunning() const { return m_server != nullptr; }

    cloud::CloudServer &server() { return *m_server; }
    cloud::DocumentStore &store();

    // A documents client to this backend (made on first use), and further independent ones.
    docs::Firestore &firestore();
    std::unique_ptr<docs::Firestore> newClient() const;

    // Writes `fields` (FieldValue sentinels allowed) as the whole document.
    void seed(const QString &path, const QVariantMap &fields);
    // Several documents in one commit.
    void seedAll(const QList<QPair<QString, QVariantMap>> &documents);
    void commit(const QList<docs::Write> &writes);
    std::optional<docs::Document> read(const QString &path);

    // Stops the backend (clients then meet a refused connection) and starts it again on the same
    // port and data folder.
    void stop();
    void start();
    void restart() {
        stop();
        start();
    }

private:
    QTemporaryDir m_dir;
    cloud::CloudOptions m_options;
    std::unique_ptr<cloud::CloudServer> m_server;
    std::unique_ptr<docs::Firestore> m_firestore;
    QUrl m_baseUrl;
    quint16 m_port = 0;
};

}  // namespace testsupport
