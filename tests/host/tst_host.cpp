#include "host/embedded_backend.h"
#include "host/host_window.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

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

// The desk's environment for one test: settings and data in a temporary home, never the user's.
QProcessEnvironment deskEnvironment(const QString &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.remove(QStringLiteral("ZENTAVO_DATA_DIR"));
    return env;
}

// What one start of the desk printed until its own backend was up, then stopped.
struct DeskStart {
    QString output;
    int port = 0;
};

DeskStart startAndStop(const QString &home) {
    DeskStart out;
    QProcess desk;
    desk.setProcessEnvironment(deskEnvironment(home));
    desk.start(QStringLiteral(ZD_DESK_BINARY), {});
    if (!desk.waitForStarted(10000)) return out;
    const QRegularExpression listening(QStringLiteral("own backend at http://127\\.0\\.0\\.1:(\\d+)"));
    testsupport::waitFor(
        [&] {
            out.output += QString::fromUtf8(desk.readAllStandardOutput());
            return listening.match(out.output).hasMatch() && catchesSigterm(desk.processId());
        },
        30000);
    if (const auto m = listening.match(out.output); m.hasMatch()) out.port = m.captured(1).toInt();
    desk.terminate();
    desk.waitForFinished(10000);
    out.output += QString::fromUtf8(desk.readAllStandardOutput());
    return out;
}

// What the window held each time it was shown.
class ShowWatcher : public QObject {
public:
    struct Shown {
        QString page;
        bool maximised = false;
    };
    QList<Shown> shows;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QMainWindow *>(watched);
            const QWidget *central = window->centralWidget();
            shows.append({central ? central->objectName() : QString(), window->isMaximized()});
        }
        return false;
    }
};

}  // namespace

class TstHost : public QObject {
    Q_OBJECT
private slots:
    void windowIsTitledAndClosingEndsTheLoopWithZero() {
        host::HostWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("zentavodesk"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer::singleShot(50, &window, &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
    }

    // The window appears once, maximised, with its first page already in it: never empty,
    // never first at its normal size.
    void opensMaximisedOnceWithItsFirstPage_data() {
        QTest::addColumn<QString>("startProblem");
        QTest::addColumn<QString>("page");
        QTest::newRow("starting") << QString() << QStringLiteral("startingPage");
        QTest::newRow("cannot start") << QStringLiteral("The certificate file cannot be read.")
                                      << QStringLiteral("startFailurePage");
    }
    void opensMaximisedOnceWithItsFirstPage() {
        QFETCH(QString, startProblem);
        QFETCH(QString, page);
        host::HostWindow window;
        ShowWatcher watcher;
        window.installEventFilter(&watcher);
        window.openMaximised(startProblem, false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(watcher.shows.size(), 1);
        QCOMPARE(watcher.shows.first().page, page);
        QVERIFY(watcher.shows.first().maximised);
        if (!startProblem.isEmpty())
            QCOMPARE(window.findChild<QLabel *>(QStringLiteral("startFailureText"))->text(), startProblem);
    }

    // Every option the README names; an unknown one shows the usage and ends with 2. None of
    // this needs a window.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << QStringList{"--backend URL", "--ca FILE", "--data DIR",
                                               "--help",        "--version", "backend/caFile"};
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringList{"zentavo-desk 1."};
        QTest::newRow("an unknown option") << QStringList{"--nope"} << 2 << QStringList{"nope", "Usage: zentavo-desk"};
        QTest::newRow("a stray argument") << QStringList{"extra"} << 2 << QStringList{"extra", "Usage: zentavo-desk"};
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, mentions);
        QTemporaryDir home;
        QProcessEnvironment env = deskEnvironment(home.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        QProcess desk;
        desk.setProcessEnvironment(env);
        desk.start(QStringLiteral(ZD_DESK_BINARY), arguments);
        QVERIFY(desk.waitForFinished(20000));
        QCOMPARE(desk.exitCode(), exitCode);
        const QString text = QString::fromUtf8(desk.readAllStandardOutput() + desk.readAllStandardError());
        for (const QString &m : mentions) QVERIFY2(text.contains(m), qPrintable(m + " in:\n" + text));
    }

    // The own backend starts (and seeds the demo) on a worker thread: the call returns at once,
    // the event loop turns until it answers, and a backend destroyed while still starting waits
    // for the start instead of pulling the server from under it.
    void ownBackendStartsOffTheUiThread() {
        QTemporaryDir data;
        host::EmbeddedBackend::Options options;
        options.dataDir = data.filePath("backend");
        host::EmbeddedBackend backend(options);
        QCoro::Task<host::EmbeddedBackend::StartResult> task = backend.startInBackground();
        QVERIFY(!task.isReady());
        int turns = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        ticker.start(0);
        const host::EmbeddedBackend::StartResult started = testsupport::await(std::move(task), 60000);
        QVERIFY2(started.ok, qPrintable(started.error));
        QVERIFY(turns > 0);
        QVERIFY(backend.port() > 0);
        QVERIFY(backend.seededDemo());

        QTemporaryDir other;
        options.dataDir = other.filePath("backend");
        auto starting = std::make_unique<host::EmbeddedBackend>(options);
        QCoro::Task<host::EmbeddedBackend::StartResult> abandoned = starting->startInBackground();
        starting.reset();
        QVERIFY(QFile::exists(other.filePath("backend")));
    }

    void programStopsCleanlyWhenAskedTo() {
        QTemporaryDir home;
        QProcess desk;
        desk.setProcessEnvironment(deskEnvironment(home.path()));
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

    // The first start makes the demo business once and leaves the password readable only by the
    // user; the next start keeps the data and, while it is free, the port (stored picture
    // addresses name it).
    void ownBackendSeedsTheDemoOnceAndKeepsItsPort() {
        QTemporaryDir home;
        const DeskStart first = startAndStop(home.path());
        QVERIFY2(first.port > 0, qPrintable(first.output));
        QVERIFY2(first.output.contains(QStringLiteral("credentials are in")), qPrintable(first.output));
        const QString credentials =
            home.path() + QStringLiteral("/data/Zentavo/Zentavo Desk/backend/demo-credentials.txt");
        QVERIFY(QFile::exists(credentials));
        QCOMPARE(QFile::permissions(credentials) &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());

        const DeskStart second = startAndStop(home.path());
        QCOMPARE(second.port, first.port);
        QVERIFY2(!second.output.contains(QStringLiteral("Demo business created")), qPrintable(second.output));
    }
};

ZD_REGISTER_TEST(TstHost)
#include "tst_host.moc"
