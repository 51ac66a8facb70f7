#pragma once

#include "core/auth/owner_state.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <memory>

namespace app {
class ZentavoDeskBootstrap;
}  // namespace app
namespace core {
class AppContext;
class OwnerSession;
}  // namespace core
namespace notifications {
class NotificationsStore;
}  // namespace notifications
namespace platform {
class Router;
}

namespace testsupport {

// The desk as it runs, against the real backend, for screen tests that drive the whole desk:
// settings in a temporary folder, the backend's clients, the bootstrap with its app-wide
// objects, the router and the shell, in a window of its own that is shown (offscreen under
// ctest). (A test of one page needs no desk: TestContext, support/test_context.h.) Use:
//
//     testsupport::DeskApp desk;                          // with a backend of its own
//     desk.addOwner({testsupport::accessEntry(testsupport::kAlpha, QStringLiteral("owner"))});
//     QVERIFY(desk.signInThroughThePage());               // as kOwner, through the sign-in page
//     QVERIFY(testsupport::waitFor([&] { return desk.location() == QStringLiteral("/home"); }));
//     // find widgets under desk.window() by objectName, click and type (ui_test_helpers.h),
//     // seed or read documents through desk.cloud(), save pictures with savePicture().
//
// A test that needs the backend before or beyond the desk (seeding first, restarting it, two
// desks in turn) keeps its own TestCloud and hands it in: `DeskApp desk(cloud);`.
// Only one DeskApp (or TestContext) lives at a time: it sets the process's settings folder and
// the functions' token source.
class DeskApp {
public:
    explicit DeskApp(int width = 1280, int height = 720);
    explicit DeskApp(TestCloud &cloud, int width = 1280, int height = 720);
    ~DeskApp();
    DeskApp(const DeskApp &) = delete;
    DeskApp &operator=(const DeskApp &) = delete;

    TestCloud &cloud() const { return *m_cloud; }
    QWidget *window() const { return m_window.get(); }
    app::ZentavoDeskBootstrap *root() const { return m_root; }
    core::AppContext &context() const;
    core::OwnerSession *session() const;
    platform::Router *router() const;
    notifications::NotificationsStore *notifications() const;
    QString location() const;
    // Switches the theme as the settings page does, and waits for it.
    void setDark(bool dark);

    // testsupport::addOwner, for the tests that read better with the desk's name on it.
    static void addOwner(TestCloud &cloud, const QString &email, const QVariantList &levels, bool verified = true,
                         const QVariantMap &extra = {}) {
        testsupport::addOwner(cloud, email, levels, verified, extra);
    }
    // The same for kOwner (password kPassword) in this desk's backend.
    void addOwner(const QVariantList &levels, bool verified = true, const QVariantMap &extra = {});

    // Types the credentials into the sign-in page and presses its button.
    bool signInThroughThePage(const QString &email = kOwner, const QString &password = kPassword);
    // Waits until the session has settled on a state other than loading and signed out.
    bool waitForSettled(int timeoutMs = 10000) const;
    // testsupport::waitForRequests over the desk's documents and authentication clients.
    bool waitForRequests(int timeoutMs = 10000) const;

private:
    void start(int width, int height);

    std::unique_ptr<TestCloud> m_ownCloud;
    TestCloud *m_cloud;
    QTemporaryDir m_settings;
    std::unique_ptr<QWidget> m_window;
    app::ZentavoDeskBootstrap *m_root = nullptr;
};

}  // namespace testsupport
