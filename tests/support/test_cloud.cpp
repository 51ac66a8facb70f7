#include "support/test_cloud.h"

#include "cloud/store/documents_service.h"
#include "platform/docs/model/write_builder.h"

#include "cloud/auth/random_token.h"
#include "support/test_postgres.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtGlobal>

namespace testsupport {

TestCloud::TestCloud(Access access) : TestCloud(access, std::function<void(cloud::CloudOptions &)>{}) {}

TestCloud::TestCloud(Access access, const std::function<void(cloud::CloudOptions &)> &configure) {
    if (!m_dir.isValid()) qFatal("TestCloud: no temporary folder");
    m_options.dataDir = m_dir.path();
    m_options.weakPasswordHashing = true;
    m_options.accessRules = access == Access::Rules;
    if (configure) configure(m_options);
    if (m_options.storeUrl.isEmpty() && TestPostgres::storeSuitesUsePostgres()) {
        QString why;
        if (TestPostgres *postgres = TestPostgres::instance(&why)) m_options.storeUrl = postgres->newDatabase();
        else if (TestPostgres::mustRun()) qFatal("TestCloud: %s", qPrintable(why));
        else qWarning().noquote() << "TestCloud: LevelDB instead," << why;
    }
    if (!m_options.storeUrl.isEmpty() && m_options.signingKeyFile.isEmpty()) {
        m_options.signingKeyFile = QDir(m_dir.path()).filePath(QStringLiteral("signing.key"));
        QFile key(m_options.signingKeyFile);
        if (!key.open(QIODevice::WriteOnly) ||
            key.write(QByteArray(48, 'k') + cloud::RandomToken::bytes(16).toHex()) <= 0)
            qFatal("TestCloud: cannot write the signing key");
        key.close();
        key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    start();
}

TestCloud::TestCloud(Access access, const TestCloud &first)
    : TestCloud(access, [&first](cloud::CloudOptions &options) {
          options.storeUrl = first.m_options.storeUrl;
          options.signingKeyFile = first.m_options.signingKeyFile;
          options.mediaDir = first.m_options.mediaDir.isEmpty()
                                 ? QDir(first.m_options.dataDir).filePath(QStringLiteral("media"))
                                 : first.m_options.mediaDir;
          options.idTokenLifetimeSeconds = first.m_options.idTokenLifetimeSeconds;
      }) {
    if (m_options.storeUrl.isEmpty()) qFatal("TestCloud: the first server keeps no shared store");
}

TestCloud::~TestCloud() {
    m_firestore.reset();
    stop();
}

docs::Firestore &TestCloud::firestore() {
    if (!m_firestore) m_firestore = newClient();
    return *m_firestore;
}

std::unique_ptr<docs::Firestore> TestCloud::newClient() const {
    return std::make_unique<docs::Firestore>(m_baseUrl, m_options.projectId);
}

void TestCloud::start() {
    if (m_server) return;
    m_server = std::make_unique<cloud::CloudServer>(m_options);
    QString error;
    if (!m_server->listen(QHostAddress::LocalHost, m_port, &error))
        qFatal("TestCloud: the backend did not start: %s", qPrintable(error));
    m_port = m_server->port();
    m_baseUrl = m_server->baseUrl();
}

void TestCloud::stop() { m_server.reset(); }

cloud::DocumentStore &TestCloud::store() {
    auto *documents = m_server->part<cloud::DocumentsService>();
    if (!documents) qFatal("TestCloud: the backend has no documents part");
    return documents->store();
}

void TestCloud::seed(const QString &path, const QVariantMap &fields) {
    commit({docs::WriteBuilder::set(path, fields)});
}

void TestCloud::seedAll(const QList<QPair<QString, QVariantMap>> &documents) {
    QList<docs::Write> writes;
    for (const auto &[path, fields] : documents) writes.push_back(docs::WriteBuilder::set(path, fields));
    commit(writes);
}

void TestCloud::commit(const QList<docs::Write> &writes) { store().commit(cloud::Caller::system(), writes); }

std::optional<docs::Document> TestCloud::read(const QString &path) {
    return store().get(cloud::Caller::system(), path);
}

}  // namespace testsupport
