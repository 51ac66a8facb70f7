/*
 * Runs the whole desk inside a test process. Both constructors settle which backend is used and
 * then call start(), which points the settings at a temporary folder, connects the clients and
 * puts the bootstrap widget into a shown window. The other methods reach the running objects
 * through the bootstrap's context, or drive and watch its widgets. The services are started before
 * the bootstrap takes them over, and the destructor takes the window down while the backend still
 * stands.
 */
#include "support/desk_app.h"

#include "app/app_services.h"
#include "app/backend_app.h"
#include "app/notifications_bootstrap.h"
#include "app/zentavo_desk_bootstrap.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/theme_manager.h"
#include "features/notifications/notifications_store.h"
#include "features/shell/back_guards.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "platform/net/backend_settings.h"
#include "platform/ui/router.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QVBoxLayout>

namespace testsupport {

void DeskApp::addOwner(const QVariantList &levels, bool verified, const QVariantMap &extra) {
    testsupport::addOwner(*m_cloud, kOwner, levels, verified, extra);
}

// m_ownCloud is declared before m_cloud, so the backend exists by the time its pointer is read
// here.
DeskApp::DeskApp(int width, int height) : m_ownCloud(std::make_unique<TestCloud>()), m_cloud(m_ownCloud.get()) {
    start(width, height);
}

DeskApp::DeskApp(TestCloud &cloud, int width, int height) : m_cloud(&cloud) { start(width, height); }

void DeskApp::start(int width, int height) {
    // The folder comes first and the backend's address second, because connect() below is handed
    // these settings.
    platform::SettingsStore::useFolder(m_settings.path());
    platform::SettingsStore &settings = platform::SettingsStore::instance();
    settings.setString(platform::BackendSettings::kBackendUrl, m_cloud->baseUrl().toString());
    // The entry's steps but the system notifications, which a test does not set up.
    auto services = std::make_unique<app::AppServices>(app::BackendApp::connect(settings));
    services->startNotifications();
    services->notificationsBootstrap().init(services->notificationsStore());
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("testHostWindow"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the root to the layout makes the window its parent, so m_root is a plain pointer that
    // dies with m_window.
    m_root = new app::ZentavoDeskBootstrap(std::move(services));
    layout->addWidget(m_root);
    m_window->resize(width, height);
    m_window->show();
    shell::ShellExit::setHandlerForTesting({});
}

DeskApp::~DeskApp() {
    // The window goes first; an own backend and the settings folder are members and outlive this
    // body.
    m_window.reset();
    shell::ShellExit::setHandlerForTesting({});
    // The widgets and clients that went with deleteLater() go now, before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processQueued();
}

core::AppContext &DeskApp::context() const { return m_root->context(); }
core::OwnerSession *DeskApp::session() const { return &context().session(); }
// Null as long as the context has no router, and location() is then an empty string.
platform::Router *DeskApp::router() const { return context().hasRouter() ? &context().router() : nullptr; }
notifications::NotificationsStore *DeskApp::notifications() const {
    return &context().get<notifications::NotificationsStore>();
}
QString DeskApp::location() const { return router() ? router()->location() : QString(); }

void DeskApp::setDark(bool dark) { context().theme().setDark(dark); }

bool DeskApp::signInThroughThePage(const QString &email, const QString &password) {
    if (!waitForWidget(QStringLiteral("loginPage"), m_window.get())) return false;
    // Stops at the first step that fails. True means that the button was clicked, not that the
    // sign-in succeeded.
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

bool DeskApp::waitForRequests(int timeoutMs) const {
    return testsupport::waitForRequests(context().firestore(), &context().auth(), timeoutMs);
}

}  // namespace testsupport
