#pragma once

#include "core/auth/owner_state.h"
#include "support/test_cloud.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <memory>

namespace app {
class ZentavoDeskBootstrap;
}  // namespace app
namespace core {
class OwnerSession;
}  // namespace core
namespace notifications {
class DesktopOwnerNotificationService;
class NotificationsStore;
}  // namespace notifications
namespace platform {
class Router;
}

namespace testsupport {

// The owner a desk test signs in as, and two stores of one city to give access to.
inline const QString kOwner = QStringLiteral("vlasnik@salon.ba");
inline const QString kPassword = QStringLiteral("lozinka1");
inline const QString kAlpha = QStringLiteral("business_banja_luka/alpha");
inline const QString kBeta = QStringLiteral("business_banja_luka/beta");

// One access entry of an owner record.
QVariantMap accessEntry(const QString &businessPath, const QString &role, const QString &flow = QStringLiteral("slots"),
                        const QString &name = QString());

// The desk as it runs, against the real backend, for screen tests that drive the whole desk:
// settings in a temporary folder, the default clients pointed at the backend, the bootstrap with
// its app-wide objects, the router and the shell, in a window of its own that is shown (offscreen
// under ctest). Use:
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
// Only one DeskApp lives at a time: it sets the process's settings folder, default clients and
// router, and resets the router and clients when it goes.
class DeskApp {
public:
    explicit DeskApp(int width = 1280, int height = 800);
    explicit DeskApp(TestCloud &cloud, int width = 1280, int height = 800);
    ~DeskApp();
    DeskApp(const DeskApp &) = delete;
    DeskApp &operator=(const DeskApp &) = delete;

    TestCloud &cloud() const { return *m_cloud; }
    QWidget *window() const { return m_window.get(); }
    app::ZentavoDeskBootstrap *root() const { return m_root; }
    core::OwnerSession *session() const;
    platform::Router *router() const;
    notifications::NotificationsStore *notifications() const { return m_store; }
    QString location() const;
    // Switches the theme as the settings page does, and waits for it.
    void setDark(bool dark);

    // An account with an owner record granting `levels` (none: no record); `extra` adds fields
    // to the record.
    static void addOwner(TestCloud &cloud, const QString &email, const QVariantList &levels, bool verified = true,
                         const QVariantMap &extra = {});
    // The same for kOwner (password kPassword) in this desk's backend.
    void addOwner(const QVariantList &levels, bool verified = true, const QVariantMap &extra = {});

    // Types the credentials into the sign-in page and presses its button.
    bool signInThroughThePage(const QString &email = kOwner, const QString &password = kPassword);
    // Waits until the session has settled on a state other than loading and signed out.
    bool waitForSettled(int timeoutMs = 10000) const;
    // Waits until neither the desk's documents client nor its authentication client has a
    // request open: everything the desk has asked the backend so far has been answered, and the
    // code that asked has gone on with the answer (a further request it makes keeps the wait
    // going). What the desk does with answers has then happened; what it never asked for will
    // not. Live-update channels are not requests and do not count.
    bool waitForRequests(int timeoutMs = 10000) const;

private:
    void start(int width, int height);

    std::unique_ptr<TestCloud> m_ownCloud;
    TestCloud *m_cloud;
    QTemporaryDir m_settings;
    std::unique_ptr<QWidget> m_window;
    notifications::NotificationsStore *m_store = nullptr;
    notifications::DesktopOwnerNotificationService *m_service = nullptr;
    app::ZentavoDeskBootstrap *m_root = nullptr;
};

}  // namespace testsupport
