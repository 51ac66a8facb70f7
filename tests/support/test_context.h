#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace app {
class AppServices;
}
namespace core {
class AppContext;
class OwnerSession;
}  // namespace core
namespace platform {
class AppLifecycle;
}

namespace testsupport {

class TestCloud;

// The desk's run without its views, over a TestCloud: the backend's clients, the nine app-wide
// state objects, the features' services and the bridges, made by app::AppServices exactly as the
// desk makes them. For building one page, or testing one service, alone:
//
//     testsupport::TestCloud cloud;
//     testsupport::addOwner(cloud, testsupport::kOwner, {testsupport::accessEntry(testsupport::kAlpha, "owner")});
//     testsupport::TestContext ctx(cloud);
//     QVERIFY(ctx.signIn(testsupport::kOwner));             // the session follows; optional
//     calendar::CalendarRouterPage page(ctx.context());
//     auto &listener = ctx.context().get<calendar::SlotGlobalListener>();
//
// Its settings live in a temporary folder of its own and the server functions go to the cloud.
// A page that navigates needs the router: app::AppRouter::create(ctx.context(), owner) makes the
// desk's one and sets it on the context. lifecycle() is fed by hand (a resume is
// handleStateChange(Inactive) then (Active)). One TestContext (or DeskApp) at a time: the
// settings folder and the functions' token source are the process's.
class TestContext {
public:
    explicit TestContext(TestCloud &cloud);
    ~TestContext();
    TestContext(const TestContext &) = delete;
    TestContext &operator=(const TestContext &) = delete;

    core::AppContext &context() const;
    app::AppServices &services() const { return *m_services; }
    core::OwnerSession &session() const;
    platform::AppLifecycle &lifecycle() const { return *m_lifecycle; }

    // Signs in through the context's authentication client (password kPassword unless given)
    // and waits until the session has settled on a state other than loading and signed out.
    bool signIn(const QString &email, const QString &password = QString(), int timeoutMs = 10000);

private:
    QTemporaryDir m_settings;
    std::unique_ptr<platform::AppLifecycle> m_lifecycle;
    std::unique_ptr<app::AppServices> m_services;
};

}  // namespace testsupport
