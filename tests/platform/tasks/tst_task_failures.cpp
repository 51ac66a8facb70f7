// What becomes of a failed task: the text a screen shows (with the caller's fallback for what
// is no std::exception), and the log line of a task nobody awaits.

#include "platform/docs/model/docs_error.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <chrono>
#include <stdexcept>

namespace {

QCoro::Task<> failAfterATurn(int *reached) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    co_await timer;
    *reached = 1;
    throw base::AppError::stateError(QStringLiteral("nema veze"));
}

QCoro::Task<> succeedAfterATurn(int *reached) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    co_await timer;
    *reached = 1;
}

}  // namespace

class TestTaskFailures : public QObject {
    Q_OBJECT
private slots:
    void errorText_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("app error, shown form") << 0 << "Bad state: zauzeto";
        QTest::newRow("documents error, its message") << 1 << "Nemate pristup.";
        QTest::newRow("other exception, what()") << 2 << "kvar";
        QTest::newRow("not an exception, the fallback") << 3 << "Nepoznata greška.";
    }
    void errorText() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        std::exception_ptr error;
        try {
            if (kind == 0) throw base::AppError::stateError(QStringLiteral("zauzeto"));
            if (kind == 1)
                throw docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup."));
            if (kind == 2) throw std::runtime_error("kvar");
            throw 7;
        } catch (...) {
            error = std::current_exception();
        }
        QCOMPARE(platform::errorText(error, QStringLiteral("Nepoznata greška.")), expected);
    }

    // A detached task runs on past the call that started it; its failure reaches the log.
    void detachedFailureIsLogged() {
        int reached = 0;
        QTest::ignoreMessage(QtWarningMsg, "Probe failed: Bad state: nema veze");
        platform::startDetached(failAfterATurn(&reached), QStringLiteral("Probe"));
        QCOMPARE(reached, 0);
        QTRY_COMPARE(reached, 1);
    }
    void detachedSuccessIsQuiet() {
        int reached = 0;
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        platform::startDetached(succeedAfterATurn(&reached), QStringLiteral("Probe"));
        QTRY_COMPARE(reached, 1);
    }
};

ZD_REGISTER_TEST(TestTaskFailures)
#include "tst_task_failures.moc"
