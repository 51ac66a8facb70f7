#include "host/host_window.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

bool catchesSigterm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ull << (15 - 1)));  // SIGTERM is 15
    }
    return false;
}

}  // namespace

class TstHost : public QObject {
    Q_OBJECT
private slots:
    void windowIsTitledAndClosingEndsTheLoopWithZero() {
        host::HostWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Zentavo Owner"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer::singleShot(50, &window, &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
    }

    void programStopsCleanlyWhenAskedTo() {
        QProcess desk;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        desk.setProcessEnvironment(env);
        desk.start(QStringLiteral(ZD_DESK_BINARY), {});
        QVERIFY2(desk.waitForStarted(10000), qPrintable(desk.errorString()));
        // Under load the program may still be loading its libraries; stop it only once it
        // handles SIGTERM itself (Linux shows the caught signals in /proc).
        QVERIFY2(testsupport::waitFor([&] { return catchesSigterm(desk.processId()); }, 20000),
                 "the desk never installed its stop handler");
        QCOMPARE(desk.state(), QProcess::Running);
        desk.terminate();  // SIGTERM
        QVERIFY(desk.waitForFinished(10000));
        QCOMPARE(desk.exitStatus(), QProcess::NormalExit);
        QCOMPARE(desk.exitCode(), 0);
    }
};

QTEST_MAIN(TstHost)
#include "tst_host.moc"
