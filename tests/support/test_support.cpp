#include "support/test_support.h"

#include "platform/auth/auth_client.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/docs/firestore.h"
#include "platform/docs/firestore_client.h"
#include "platform/net/http_client.h"
#include "platform/net/keep_alive_http_client.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <memory>

namespace testsupport {

bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // As QTest::qWait does: let objects queued for deletion go, so a wait for a closed
        // page or sheet to disappear can end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qSleep(1);
    }
    return true;
}

bool processQueued(int timeoutMs) {
    // Posted events of one priority are delivered in the order they were posted; a zero timer is
    // a posted call, so this one runs after everything queued before it.
    auto reached = std::make_shared<bool>(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [reached] { *reached = true; });
    return waitFor([reached] { return *reached; }, timeoutMs);
}

namespace {

// A request is open from the moment the code asks until that code has had the answer: the
// documents client holds a connection of its own out of its idle ones meanwhile, the
// authentication client a reply (both its children, let go with deleteLater, which waitFor
// carries out).
bool documentRequestsOpen(const docs::Firestore &firestore) {
    const auto client = firestore.client();
    for (const auto *http : client->findChildren<platform::KeepAliveHttpClient *>()) {
        const auto sockets = http->findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
        if (sockets.size() > http->idleConnectionCount()) return true;
    }
    return false;
}

bool authRequestsOpen(const platform::AuthClient *auth) {
    return auth && !auth->findChildren<QNetworkReply *>().isEmpty();
}

}  // namespace

bool waitForRequests(const docs::Firestore &firestore, const platform::AuthClient *auth, int timeoutMs) {
    return waitFor(
        [&firestore, auth] {
            return !documentRequestsOpen(firestore) && !authRequestsOpen(auth) &&
                   platform::HttpClient::openRequests() == 0;
        },
        timeoutMs);
}

bool settle(const docs::Firestore &firestore, const platform::AuthClient *auth, int timeoutMs) {
    return processQueued(timeoutMs) && waitForRequests(firestore, auth, timeoutMs) && processQueued(timeoutMs);
}

void resume(platform::AppLifecycle &lifecycle) {
    lifecycle.handleStateChange(Qt::ApplicationInactive);
    lifecycle.handleStateChange(Qt::ApplicationActive);
}

void addLookRows() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

QString outputDir() {
    QString dir = qEnvironmentVariable("ZD_TEST_OUTPUT");
    if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("test-output"));
    QDir().mkpath(dir);
    return dir;
}

}  // namespace testsupport
