#include "support/test_context.h"

#include "app/app_services.h"
#include "app/backend_app.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/settings_store.h"
#include "platform/net/backend_settings.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_support.h"

namespace testsupport {

TestContext::TestContext(TestCloud &cloud)
    : m_lifecycle(std::make_unique<platform::AppLifecycle>(Qt::ApplicationActive)) {
    platform::SettingsStore::useFolder(m_settings.path());
    platform::SettingsStore &settings = platform::SettingsStore::instance();
    settings.setString(platform::BackendSettings::kBackendUrl, cloud.baseUrl().toString());
    settings.setString(platform::BackendSettings::kProjectId, cloud.projectId());
    settings.setString(platform::BackendSettings::kFunctionsUrl,
                       cloud.baseUrl().toString() + u'/' + cloud.projectId() + QStringLiteral("/europe-west3"));
    app::BackendProjectOptions options = app::BackendProjectOptions::fromSettings(settings);
    // The session lasts this run only: nothing of it reaches the user's credential store.
    auto backend = std::make_unique<app::BackendApp>(cloud.baseUrl(), std::move(options), nullptr);
    m_services = std::make_unique<app::AppServices>(std::move(backend));
    m_services->provideAppState(*m_lifecycle);
}

TestContext::~TestContext() {
    m_services.reset();
    // What the run let go with deleteLater() goes now, before the next test.
    processQueued();
}

core::AppContext &TestContext::context() const { return m_services->context(); }

core::OwnerSession &TestContext::session() const { return m_services->context().session(); }

bool TestContext::signIn(const QString &email, const QString &password, int timeoutMs) {
    platform::AuthClient &auth = context().auth();
    const QString secret = password.isEmpty() ? kPassword : password;
    await(auth.signInWithEmailAndPassword(email, secret));
    return waitFor(
        [this] {
            const core::OwnerState s = session().state();
            return s != core::OwnerState::loading && s != core::OwnerState::signedOut;
        },
        timeoutMs);
}

}  // namespace testsupport
