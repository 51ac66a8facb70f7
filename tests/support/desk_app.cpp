#include "support/desk_app.h"

#include "app/app_router.h"
#include "app/backend_app.h"
#include "app/zentavo_desk_bootstrap.h"
#include "core/auth/owner_doc.h"
#include "core/auth/owner_session.h"
#include "core/theme/theme_manager.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/notifications_store.h"
#include "features/shell/back_guards.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "platform/docs/firestore_client.h"
#include "platform/net/backend_settings.h"
#include "platform/net/keep_alive_http_client.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/router.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QVBoxLayout>

namespace testsupport {

QVariantMap accessEntry(const QString &businessPath, const QString &role, const QString &flow, const QString &name) {
    QVariantMap entry{{QStringLiteral("businessPath"), businessPath},
                      {QStringLiteral("role"), role},
                      {QStringLiteral("flow"), flow}};
    if (!name.isEmpty()) entry.insert(QStringLiteral("displayName"), name);
    return entry;
}

void DeskApp::addOwner(TestCloud &cloud, const QString &email, const QVariantList &levels, bool verified,
                       const QVariantMap &extra) {
    createAccount(cloud.server(), email, kPassword, verified);
    if (levels.isEmpty() && extra.isEmpty()) return;
    QVariantMap doc{{QStringLiteral("email"), email}, {QStringLiteral("active"), true},
                    {QStringLiteral("accessLevels"), levels}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) doc.insert(it.key(), it.value());
    cloud.seed(core::OwnerDoc::pathForEmail(email), doc);
}

void DeskApp::addOwner(const QVariantList &levels, bool verified, const QVariantMap &extra) {
    addOwner(*m_cloud, kOwner, levels, verified, extra);
}

DeskApp::DeskApp(int width, int height) : m_ownCloud(std::make_unique<TestCloud>()), m_cloud(m_ownCloud.get()) {
    start(width, height);
}

DeskApp::DeskApp(TestCloud &cloud, int width, int height) : m_cloud(&cloud) { start(width, height); }

void DeskApp::start(int width, int height) {
    platform::SettingsStore::useFolder(m_settings.path());
    platform::SettingsStore::instance().setString(platform::BackendSettings::kBackendUrl, m_cloud->baseUrl().toString());
    app::BackendApp::initializeApp();
    m_store = new notifications::NotificationsStore;
    await(m_store->load());
    m_service = new notifications::DesktopOwnerNotificationService(m_store);
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("testHostWindow"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new app::ZentavoDeskBootstrap(m_store, m_service);
    layout->addWidget(m_root);
    m_window->resize(width, height);
    m_window->show();
    shell::ShellExit::setHandlerForTesting({});
}

DeskApp::~DeskApp() {
    m_window.reset();
    app::AppRouter::resetForTesting();
    app::BackendApp::shutdownForTesting();
    delete m_service;
    delete m_store;
    shell::ShellExit::setHandlerForTesting({});
    // The widgets and clients that went with deleteLater() go now, before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processQueued();
}

core::OwnerSession *DeskApp::session() const { return m_root->scope()->get<core::OwnerSession>(); }
platform::Router *DeskApp::router() const { return app::AppRouter::router(); }
QString DeskApp::location() const { return router() ? router()->location() : QString(); }

void DeskApp::setDark(bool dark) { await(m_root->scope()->get<core::ThemeManager>()->setDark(dark)); }

bool DeskApp::signInThroughThePage(const QString &email, const QString &password) {
    if (!waitForWidget(QStringLiteral("loginPage"), m_window.get())) return false;
    return typeText(QStringLiteral("loginEmail"), email, m_window.get()) &&
           typeText(QStringLiteral("loginPassword"), password, m_window.get()) &&
           click(QStringLiteral("loginButton"), m_window.get());
}

bool DeskApp::waitForSettled(int timeoutMs) const {
    return waitFor(
        [this] {
            const core::OwnerState s = session()->state();
            return s != core::OwnerState::loading && s != core::OwnerState::signedOut;
        },
        timeoutMs);
}

namespace {

// A request is open from the moment the code asks until that code has had the answer: the
// documents client holds a connection of its own out of its idle ones meanwhile, the
// authentication client a reply (both its children, let go with deleteLater, which waitFor
// carries out).
bool documentRequestsOpen() {
    docs::Firestore *firestore = docs::Firestore::instance();
    if (!firestore) return false;
    const auto client = firestore->client();
    for (const auto *http : client->findChildren<platform::KeepAliveHttpClient *>()) {
        const auto sockets = http->findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
        if (sockets.size() > http->idleConnectionCount()) return true;
    }
    return false;
}

bool authRequestsOpen() {
    platform::AuthClient *auth = platform::AuthClient::instance();
    return auth && !auth->findChildren<QNetworkReply *>().isEmpty();
}

}  // namespace

bool DeskApp::waitForRequests(int timeoutMs) const {
    return waitFor([] { return !documentRequestsOpen() && !authRequestsOpen(); }, timeoutMs);
}

}  // namespace testsupport
