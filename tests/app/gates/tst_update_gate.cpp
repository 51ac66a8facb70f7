#include "gates_tests.h"
#include "installer_server.h"

#include "app/windows_installer_updater.h"
#include "app/windows_update_gate.h"
#include "core/theme/apply_app_theme.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/settings_store.h"
#include "platform/desktop/url_launcher.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/write_builder.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/snackbar.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

// Test data columns carry their values through Qt's meta types. The declaration has to stand at
// global scope and before the first use as a column.
Q_DECLARE_METATYPE(std::optional<double>)

using app::WindowsUpdateGate;
using app::WindowsUpdateService;

namespace {

const QString kConfigPath = QStringLiteral("config/app_update");
const QString kEmail = QStringLiteral("owner@example.test");
const QString kPassword = QStringLiteral("secret-123");

// A peer that takes the connection and never answers: a backend too slow for the time limit.
class SilentServer {
public:
    // Port 0 lets the system choose a free port, which url() then reads back.
    SilentServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        // Accepted sockets belong to the server and stay open until it is destroyed, so the client
        // sees neither an answer nor a closed connection and must run into its own time limit.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) socket->setParent(&m_server);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// 999.0.0 as the minimum makes the running version count as outdated. An empty hash is enough for
// tests that need no download: the installation is then refused before any request.
QVariantMap requiredUpdate(const QString &installerUrl, const QString &hash) {
    return {{"windowsOwnerMinimumVersion", "999.0.0"},
            {"windowsOwnerReleasedVersion", "999.0.0"},
            {"windowsOwnerInstallerUrl", installerUrl},
            {"windowsOwnerInstallerSha256", hash},
            {"windowsOwnerDownloadUrl", "https://example.test/preuzmi.html"}};
}

class RecordingLauncher : public platform::UrlLauncher {
public:
    QList<QUrl> opened;
    // The answer open() gives; false plays a browser that does not start.
    bool succeed = true;

protected:
    bool open(const QUrl &url) override {
        // Recorded before the result is returned, so a failed attempt counts as opened too. The
        // "browser fails" row relies on that.
        opened << url;
        return succeed;
    }
};

// Stands in for the Windows helper: a process that keeps running, as the helper does.
class LingeringHelper : public app::InstallerLauncher {
public:
    void markAsDownloadedFromInternet(const QString &, const QUrl &) override {}
    // The handoff is ignored. The shell sleeps for three seconds, long enough for the updater to
    // take the start as successful; a process that ended at once would be reported as an error.
    QCoro::Task<void> startHelper(app::InstallerHandoff) override {
        return app::WindowsInstallerUpdater::runHelperProcess(QStringLiteral("/bin/sh"),
                                                              {QStringLiteral("-c"), QStringLiteral("sleep 3")});
    }
};

}  // namespace

class TstUpdateGate : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;
    std::unique_ptr<testsupport::TestCloud> m_cloud;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<platform::AppLifecycle> m_lifecycle;
    // Exit codes the gate asked for, in order; empty means that the desk would still be running.
    QList<int> m_exits;
    // Owned by the UrlLauncher instance, not by the test; usable from init() until cleanup()
    // uninstalls it.
    RecordingLauncher *m_browser = nullptr;
    // The documents client the gates read the update settings with.
    docs::Firestore *m_docs = nullptr;

    // The first check is under way when this returns, so the settings document and m_docs must be
    // in place before the call. limitMs bounds a check. The exit delay is cut to 50 ms to keep the
    // tests short, and the exit itself is recorded in m_exits instead of ending the process.
    std::unique_ptr<WindowsUpdateGate> makeGate(int limitMs = 5000) {
        auto *child = new QLabel(QStringLiteral("the application"));
        WindowsUpdateGate::Options options;
        options.lifecycle = m_lifecycle.get();
        options.timeLimit = std::chrono::milliseconds(limitMs);
        options.exitDelay = std::chrono::milliseconds(50);
        options.exitApplication = [this](int code) { m_exits << code; };
        auto gate = std::make_unique<WindowsUpdateGate>(child, *m_docs, options);
        gate->resize(900, 640);
        gate->show();
        return gate;
    }
    // The settings document as the operators left it; an empty map: no document.
    void setConfig(const QVariantMap &config) {
        // Deletes the document instead of storing an empty one, so the gate meets the case of no
        // settings at all.
        if (config.isEmpty()) m_cloud->commit({docs::WriteBuilder::remove(kConfigPath)});
        else m_cloud->seed(kConfigPath, config);
    }
    static bool waitChecked(WindowsUpdateGate &gate) {
        // Longer than the default limit of 5000 ms, so a check that runs into its limit still ends
        // within this wait.
        return testsupport::waitFor([&] { return !gate.isChecking(); }, 8000);
    }
    // Gives an empty string for a hidden label as well as for a missing one, so comparing with a
    // text also proves that the label is on view.
    static QString text(WindowsUpdateGate &gate, const char *name) {
        auto *label = gate.findChild<QLabel *>(QLatin1String(name));
        return label && label->isVisible() ? label->text() : QString();
    }
    static QPushButton *button(WindowsUpdateGate &gate, const char *name) {
        return gate.findChild<QPushButton *>(QLatin1String(name));
    }

private slots:
    void initTestCase() {
        // Keeps the tests away from the settings of the desk they run on.
        platform::SettingsStore::useFolder(m_settings.path());
        gatestest::InstallerServer::trust();
        core::applyAppTheme(false);  // the look the pictures show
    }
    void init() {
        // The backend as it runs, read by a signed-in desk.
        m_cloud = std::make_unique<testsupport::TestCloud>(testsupport::TestCloud::Access::Rules);
        // The account must exist before the sign-in, and the token must be on the client before a
        // gate uses it: the backend applies its access rules to these reads.
        testsupport::createAccount(m_cloud->server(), kEmail, kPassword);
        auto auth = testsupport::signedInClient(m_cloud->baseUrl(), kEmail, kPassword);
        m_cloud->firestore().setIdToken(testsupport::await(auth->getIdToken()));
        m_docs = &m_cloud->firestore();
        m_exits.clear();
        m_temp = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", m_temp->path().toLocal8Bit());
        m_lifecycle = std::make_unique<platform::AppLifecycle>(Qt::ApplicationActive);
        auto browser = std::make_unique<RecordingLauncher>();
        // Kept before the move, which leaves the unique_ptr empty.
        m_browser = browser.get();
        platform::UrlLauncher::setInstance(std::move(browser));
        app::InstallerLauncher::setInstance(nullptr);
    }
    void cleanup() {
        app::InstallerLauncher::setInstance(nullptr);
        platform::UrlLauncher::setInstance(nullptr);
        qunsetenv("TMPDIR");
        // In most tests the client belongs to m_cloud, so the pointer is cleared before its owner
        // goes.
        m_docs = nullptr;
        m_cloud.reset();
    }

    void progressText_data() {
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<QString>("text");
        // No progress and zero give the same text without a number, so the screen does not start
        // with "0%".
        QTest::newRow("none") << std::optional<double>() << "Preuzimanje nove verzije…";
        QTest::newRow("zero") << std::optional<double>(0.0) << "Preuzimanje nove verzije…";
        // 0.456 is 45.6 percent and is rounded to 46; cutting off the fraction would give 45.
        QTest::newRow("rounded") << std::optional<double>(0.456) << "Preuzimanje 46%";
        QTest::newRow("done") << std::optional<double>(1.0) << "Preuzimanje 100%";
    }
    void progressText() {
        QFETCH(std::optional<double>, progress);
        QTEST(WindowsUpdateGate::progressText(progress), "text");
    }

    // Only the waiting view shows until the first check ends; a failed or late check lets the
    // application through.
    void firstCheckFailsOpen_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("backend unreachable") << "unreachable";
        QTest::newRow("no answer in time") << "slow";
    }
    void firstCheckFailsOpen() {
        QFETCH(QString, failure);
        const bool slow = failure == QLatin1String("slow");
        // The stored settings do require an update. If the application shows in the end, that is
        // because the check failed and not because there was nothing to enforce.
        setConfig(requiredUpdate(QStringLiteral("https://example.test/setup.exe"), QString()));
        SilentServer silent;
        // Declared before the gate, so it is destroyed after it and the gate never holds a client
        // that is gone.
        docs::Firestore silentClient(silent.url(), m_cloud->projectId());
        if (slow) m_docs = &silentClient;
        else m_cloud->stop();
        // A short limit, so the silent server's row ends after about 300 ms.
        auto gate = makeGate(300);
        // Looked at in the slow row alone: with the backend stopped the check may already have
        // failed by now, and the waiting view with it.
        if (slow) {
            QVERIFY(gate->findChild<QWidget *>(QStringLiteral("updateGateWaiting"))->isVisible());
            QVERIFY(!gate->child()->isVisible());
        }
        QVERIFY(waitChecked(*gate));
        // A failed check leaves no decision behind, which is different from a decision that lets
        // the desk through.
        QVERIFY(!gate->decision());
        QVERIFY(gate->child()->isVisible());
    }

    // The check runs at start, before anyone signs in: an outdated desk is stopped then too.
    void outdatedDeskStoppedBeforeSignIn() {
        setConfig(requiredUpdate(QStringLiteral("https://example.test/setup.exe"), QString()));
        // This client gets no token, unlike the one from init(), so the settings must be readable
        // without a sign-in. It is declared before the gate and therefore outlives it.
        std::unique_ptr<docs::Firestore> anonymous = m_cloud->newClient();
        m_docs = anonymous.get();
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QVERIFY(gate->decision());
        QVERIFY(!gate->child()->isVisible());
    }

    // The update screen; a resume checks again without the waiting view and lifts it when the
    // update is no longer required.
    void updateScreenAndRecheck() {
        setConfig(requiredUpdate(QStringLiteral("https://example.test/setup.exe"), QString()));
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QVERIFY(gate->decision());
        QVERIFY(!gate->child()->isVisible());
        QCOMPARE(text(*gate, "updateGateTitle"), QStringLiteral("Potrebna je nova verzija"));
        QCOMPARE(button(*gate, "updateGateInstall")->text(), QStringLiteral("Ažuriraj sada"));
        QVERIFY(!gate->findChild<QProgressBar *>(QStringLiteral("updateGateProgress"))->isVisible());
        // Back requests go nowhere while the update screen shows.
        QVERIFY(platform::BackRequests::offerToGuards(gate->window()));

        // With the document gone no update is required any more, so the next check has to lift the
        // screen.
        setConfig({});
        testsupport::resume(*m_lifecycle);
        // The check after a resume does not count as checking, so waitChecked() would return at
        // once; the test waits for the application to reappear instead.
        QVERIFY(!gate->isChecking());
        QVERIFY(testsupport::waitFor([&] { return gate->child()->isVisible(); }));
    }

    // Failures of the installation stay on the update screen with their text; the buttons work
    // again.
    void installFails_data() {
        QTest::addColumn<bool>("goodHash");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("error");
        // The digest is empty here, so the updater refuses before it downloads and its own text is
        // shown.
        QTest::newRow("the updater's own message") << false << false << "SHA-256 installera nije ispravan.";
        QTest::newRow("a network failure gets the general text")
            << true << true << "Automatsko preuzimanje nije uspjelo. Pokušajte ponovo.";
    }
    void installFails() {
        QFETCH(bool, goodHash);
        QFETCH(bool, cut);
        gatestest::InstallerServer server;
        const QByteArray bytes = "MZ" + QByteArray(300'000, 'x');
        // Sends 1,000 of the announced 300,002 bytes and then breaks off.
        if (cut) server.answerCut(bytes.left(1000), bytes.size());
        else server.answer(200, bytes);
        const QString hash = goodHash ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() : "";
        setConfig(requiredUpdate(server.url(), hash));
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        // Set up before the click, because a refused digest can end the installation while the
        // click is still being handled.
        QSignalSpy finished(gate.get(), &WindowsUpdateGate::installFinished);
        QVERIFY(testsupport::click(button(*gate, "updateGateInstall")));
        // wait() notices only signals that come after it is called, so one that has already
        // arrived is looked for first.
        QVERIFY(!finished.isEmpty() || finished.wait(10000));
        QTEST(text(*gate, "updateGateError"), "error");
        QVERIFY(!gate->isInstalling());
        QVERIFY(button(*gate, "updateGateInstall")->isEnabled());
        QVERIFY(button(*gate, "updateGateOpenPage")->isEnabled());
        // A failed installation must not end the desk; the user needs the screen to try again.
        QVERIFY(m_exits.isEmpty());
    }

    // After the helper has started the desk ends with exit code 0; meanwhile the buttons stay
    // disabled.
    void installSucceeds() {
        // Must be in place before the click, since the updater looks up the launcher when it hands
        // the installer over.
        app::InstallerLauncher::setInstance(std::make_unique<LingeringHelper>());
        gatestest::InstallerServer server;
        const QByteArray bytes = "MZ" + QByteArray(300'000, 'y');
        server.answer(200, bytes);
        setConfig(requiredUpdate(server.url(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QVERIFY(testsupport::click(button(*gate, "updateGateInstall")));
        // Read straight after the click, while the installation is still under way.
        QVERIFY(gate->isInstalling());
        QCOMPARE(button(*gate, "updateGateInstall")->text(), QStringLiteral("Preuzimanje…"));
        QVERIFY(!button(*gate, "updateGateInstall")->isEnabled());
        QVERIFY(!button(*gate, "updateGateOpenPage")->isEnabled());
        // The exit is asked for after the helper's start and the 50 ms delay, so its arrival shows
        // that the whole path has run.
        QVERIFY(testsupport::waitFor([&] { return !m_exits.isEmpty(); }, 10000));
        QCOMPARE(m_exits, QList<int>{0});
        QCOMPARE(text(*gate, "updateGateProgressText"), QStringLiteral("Preuzimanje 100%"));
        // Unlike after a failure, the button stays disabled, so no second installation can begin
        // before the desk ends.
        QVERIFY(!button(*gate, "updateGateInstall")->isEnabled());
    }

    // Only https pages are opened; anything else, or a browser that does not open, gets the
    // snack bar.
    void openDownloadPage_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("browserOpens");
        // Whether the browser was asked, not whether it succeeded: the "browser fails" row has
        // true here and still expects the snack bar.
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.test/preuzmi.html" << true << true;
        QTest::newRow("http") << "http://example.test/preuzmi.html" << true << false;
        QTest::newRow("another scheme") << "ms-settings:windowsupdate" << true << false;
        QTest::newRow("browser fails") << "https://example.test/preuzmi.html" << false << true;
    }
    void openDownloadPage() {
        QFETCH(QString, page);
        QFETCH(bool, browserOpens);
        QFETCH(bool, opened);
        m_browser->succeed = browserOpens;
        QVariantMap config = requiredUpdate(QStringLiteral("https://example.test/setup.exe"), QString());
        // Replaces the https page that requiredUpdate() put in.
        config.insert(QStringLiteral("windowsOwnerDownloadUrl"), page);
        setConfig(config);
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QVERIFY(testsupport::click(button(*gate, "updateGateOpenPage")));
        QCOMPARE(m_browser->opened.size(), opened ? 1 : 0);
        platform::Snackbar *snack = platform::Snackbar::current(gate.get());
        // Silence is right only if the page was passed on and the browser took it. With the http
        // row nothing is opened and the snack bar must appear, although the browser would have
        // succeeded.
        if (opened && browserOpens) {
            QVERIFY(!snack);
        } else {
            QVERIFY(snack);
            QCOMPARE(snack->text(), QStringLiteral("Stranica za preuzimanje se nije mogla otvoriti."));
            QCOMPARE(snack->durationMs(), 4000);
            platform::Snackbar::clear(gate.get());
        }
    }

    void picture_data() { testsupport::addLookRows(); }
    void picture() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        // Runs on every way out, including a failed QVERIFY, which returns early; without it a
        // dark row could leave its look to later tests.
        const auto lightAgain = qScopeGuard([] { core::applyAppTheme(false); });
        // The empty digest makes the installation fail without a download, so the picture shows
        // the update screen with its error text.
        setConfig(requiredUpdate(QStringLiteral("https://example.test/setup.exe"), QString()));
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QSignalSpy finished(gate.get(), &WindowsUpdateGate::installFinished);
        QVERIFY(testsupport::click(button(*gate, "updateGateInstall")));
        QVERIFY(!finished.isEmpty() || finished.wait(5000));
        QVERIFY(!testsupport::savePicture(gate.get(), QStringLiteral("update_gate_%1").arg(dark ? "dark" : "light"))
                     .isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc code is included below, after
// the full definition.
ZD_REGISTER_TEST(TstUpdateGate)
#include "tst_update_gate.moc"
