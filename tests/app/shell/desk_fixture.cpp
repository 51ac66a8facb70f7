/*
 * Seeds accounts and owner records on a test backend and runs the whole desk in its own window
 * against that backend. The constructor stores the backend's address before it initializes the
 * clients, then builds the notifications store, the service on top of it and the bootstrap widget
 * that receives both. The destructor starts with the window, so the widgets go before the objects
 * they were given. Settings, router and backend app are reached through static calls, so tests
 * keep one desk alive at a time.
 */
#include "desk_fixture.h"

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
#include "platform/net/backend_settings.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/router.h"
#include "support/test_accounts.h"
#include "support/ui_test_helpers.h"

#include <QtWidgets/QVBoxLayout>

namespace shelltest {

QVariantMap accessEntry(const QString &businessPath, const QString &role, const QString &flow, const QString &name) {
    QVariantMap entry{{QStringLiteral("businessPath"), businessPath},
                      {QStringLiteral("role"), role},
                      {QStringLiteral("flow"), flow}};
    // An empty name leaves the key out, so the entry then has three keys instead of four.
    if (!name.isEmpty()) entry.insert(QStringLiteral("displayName"), name);
    return entry;
}

void DeskApp::addOwner(testsupport::TestCloud &cloud, const QString &email, const QVariantList &levels, bool verified,
                       const QVariantMap &extra) {
    testsupport::createAccount(cloud.server(), email, kPassword, verified);
    // Extra fields alone are enough to get a record, which then carries an empty accessLevels
    // list.
    if (levels.isEmpty() && extra.isEmpty()) return;
    QVariantMap doc{{QStringLiteral("email"), email}, {QStringLiteral("active"), true},
                    {QStringLiteral("accessLevels"), levels}};
    // Applied last, and insert() replaces existing keys, so an extra of active=false overrides the
    // default above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) doc.insert(it.key(), it.value());
    cloud.seed(core::OwnerDoc::pathForEmail(email), doc);
}

DeskApp::DeskApp(testsupport::TestCloud &cloud, int width, int height) {
    platform::SettingsStore::useFolder(m_settings.path());
    platform::SettingsStore::instance().setString(platform::BackendSettings::kBackendUrl, cloud.baseUrl().toString());
    app::BackendApp::initializeApp();
    m_store = new notifications::NotificationsStore;
    testsupport::runTask(m_store->load());
    m_service = new notifications::DesktopOwnerNotificationService(m_store);
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("testHostWindow"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new app::ZentavoDeskBootstrap(m_store, m_service);
    // The layout makes the bootstrap a child of the window, which deletes it; the store and the
    // service are deleted by hand.
    layout->addWidget(m_root);
    m_window->resize(width, height);
    m_window->show();
    shell::ShellExit::setHandlerForTesting({});
}

DeskApp::~DeskApp() {
    // The bootstrap holds pointers to the service and the store, and the service one to the store,
    // hence this order of deletion.
    m_window.reset();
    app::AppRouter::resetForTesting();
    app::BackendApp::shutdownForTesting();
    delete m_service;
    delete m_store;
    shell::ShellExit::setHandlerForTesting({});
    testsupport::waitFor([] { return false; }, 10);  // lets deleted widgets go
}

core::OwnerSession *DeskApp::session() const { return m_root->scope()->get<core::OwnerSession>(); }
platform::Router *DeskApp::router() const { return app::AppRouter::router(); }
QString DeskApp::location() const { return router() ? router()->location() : QString(); }

void DeskApp::setDark(bool dark) { testsupport::runTask(m_root->scope()->get<core::ThemeManager>()->setDark(dark)); }

bool DeskApp::signInThroughThePage(const QString &email, const QString &password) {
    if (!testsupport::waitForWidget(QStringLiteral("loginPage"), m_window.get())) return false;
    // The chain stops at the first step that fails. True means only that the button was pressed,
    // so callers still have to wait for the outcome.
    return testsupport::typeText(QStringLiteral("loginEmail"), email, m_window.get()) &&
           testsupport::typeText(QStringLiteral("loginPassword"), password, m_window.get()) &&
           testsupport::click(QStringLiteral("loginButton"), m_window.get());
}

bool DeskApp::waitForSettled(int timeoutMs) const {
    return testsupport::waitFor(
        [this] {
            // Refusals such as notOwner or emailUnverified count as settled too, so true does not
            // mean the user was let in.
            const core::OwnerState s = session()->state();
            return s != core::OwnerState::loading && s != core::OwnerState::signedOut;
        },
        timeoutMs);
}

}  // namespace shelltest
