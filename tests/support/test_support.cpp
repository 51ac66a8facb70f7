#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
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

QString outputDir() {
    QString dir = qEnvironmentVariable("ZD_TEST_OUTPUT");
    if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("test-output"));
    QDir().mkpath(dir);
    return dir;
}

}  // namespace testsupport
