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

namespace shelltest {

inline const QString kOwner = QStringLiteral("vlasnik@salon.ba");
inline const QString kPassword = QStringLiteral("lozinka1");
inline const QString kAlpha = QStringLiteral("business_banja_luka/alpha");
inline const QString kBeta = QStringLiteral("business_banja_luka/beta");

// One access entry of an owner record.
QVariantMap accessEntry(const QString &businessPath, const QString &role, const QString &flow = QStringLiteral("slots"),
                        const QString &name = QString());

// The desk as it runs, against a real backend: settings in a temporary folder, the default
// clients pointed at the backend, the bootstrap with its app-wide objects, the router and the
// shell in a window of its own.
class DeskApp {
public:
    explicit DeskApp(testsupport::TestCloud &cloud, int width = 1280, int height = 800);
    ~DeskApp();

    QWidget *window() const { return m_window.get(); }
    app::ZentavoDeskBootstrap *root() const { return m_root; }
    core::OwnerSession *session() const;
    platform::Router *router() const;
    notifications::NotificationsStore *notifications() const { return m_store; }
    QString location() const;
    // Switches the theme as the settings page does, and waits for it.
    void setDark(bool dark);

    // An account with an owner record granting `levels` (none: no record).
    static void addOwner(testsupport::TestCloud &cloud, const QString &email, const QVariantList &levels,
                         bool verified = true, const QVariantMap &extra = {});

    // Types the credentials into the sign-in page and presses its button.
    bool signInThroughThePage(const QString &email, const QString &password = kPassword);
    // Waits until the session has settled on a state other than loading and signed out.
    bool waitForSettled(int timeoutMs = 10000) const;

private:
    QTemporaryDir m_settings;
    std::unique_ptr<QWidget> m_window;
    notifications::NotificationsStore *m_store = nullptr;
    notifications::DesktopOwnerNotificationService *m_service = nullptr;
    app::ZentavoDeskBootstrap *m_root = nullptr;
};

}  // namespace shelltest
