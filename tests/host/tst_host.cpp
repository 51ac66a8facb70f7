#include "host/host_window.h"
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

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
        QTest::qWait(500);  // let it reach its event loop
        QCOMPARE(desk.state(), QProcess::Running);
        desk.terminate();  // SIGTERM
        QVERIFY(desk.waitForFinished(10000));
        QCOMPARE(desk.exitStatus(), QProcess::NormalExit);
        QCOMPARE(desk.exitCode(), 0);
    }
};

QTEST_MAIN(TstHost)
#include "tst_host.moc"
