/*
 * Runs the updater's download and hand-over against a test server and checks the error text, the
 * number of requests, the progress and the files left behind. A test sets the server's answer,
 * calls run() with a digest and an address, and reads the outcome that comes back. init() points
 * TMPDIR at a fresh folder, so whatever the updater leaves there shows up in leftovers(). A test
 * that needs a helper process installs its launcher before run(), because the updater takes the
 * launcher from a shared instance.
 */
#include "gates_tests.h"
#include "installer_server.h"

#include "app/windows_installer_updater.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using app::InstallerHandoff;
using app::InstallerLauncher;
using app::WindowsInstallerUpdater;

namespace {

// Lowercase hex, the form the handoff must carry; some tests upper-case or pad it before passing
// it in.
QString sha256(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Starts with "MZ" because the updater refuses a body without it. The rest follows a fixed
// formula, so two calls with the same size give the same bytes and digest: at i = 2 the value is
// (62 + 7) % 251 = 69.
QByteArray installerBytes(int size = 200'000) {
    QByteArray bytes = "MZ";
    bytes.reserve(size);
    for (int i = 2; i < size; ++i) bytes.append(char((i * 31 + 7) % 251));
    return bytes;
}

// Stands in for the Windows helper: runs a command of the test's choosing through the updater's
// own helper start, and remembers what it was handed.
class ScriptedLauncher : public InstallerLauncher {
public:
    QString program = QStringLiteral("/bin/sh");
    QStringList arguments;
    QString marked;
    // Stays empty until the helper start is reached, so a test can tell a hand-over from a run
    // that ended earlier.
    std::optional<InstallerHandoff> handoff;

    void markAsDownloadedFromInternet(const QString &installerPath, const QUrl &) override { marked = installerPath; }
    // The handoff is stored before the process starts, so it can be read whatever becomes of the
    // process. A failure of the start passes through the co_await to the updater.
    QCoro::Task<void> startHelper(InstallerHandoff h) override {
        handoff = h;
        co_await WindowsInstallerUpdater::runHelperProcess(program, arguments);
    }
};

}  // namespace

class TstInstallerUpdater : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<gatestest::InstallerServer> m_server;
    QList<double> m_progress;

    // An empty optional as the hash stands for settings without a digest. Callers read the outcome
    // as soon as this returns, and m_progress then holds the reports of this run alone.
    std::shared_ptr<gatestest::Outcome> run(const std::optional<QString> &hash, const QString &url) {
        m_progress.clear();
        return gatestest::outcomeOf(
            WindowsInstallerUpdater::downloadAndLaunch(hash, url, [this](double p) { m_progress << p; }), 20000);
    }
    // Hidden entries count too, so a dot-named file cannot go unnoticed. Without NoDotAndDotDot
    // the list would never be empty.
    QStringList leftovers() const {
        return QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // InstallerLauncher takes ownership; the returned pointer is for reading the record while this
    // launcher stays installed.
    ScriptedLauncher *installScripted(QStringList arguments) {
        auto launcher = std::make_unique<ScriptedLauncher>();
        launcher->arguments = std::move(arguments);
        // Taken before the move, which leaves the unique_ptr null.
        ScriptedLauncher *raw = launcher.get();
        InstallerLauncher::setInstance(std::move(launcher));
        return raw;
    }

private slots:
    void initTestCase() { gatestest::InstallerServer::trust(); }
    void init() {
        m_temp = std::make_unique<QTemporaryDir>();
        // Qt's temporary path follows TMPDIR on Unix. The folder is made before the variable is
        // set, and cleanup() unsets it, so the next test's folder is not created inside this one.
        qputenv("TMPDIR", m_temp->path().toLocal8Bit());
        m_server = std::make_unique<gatestest::InstallerServer>();
        // Without a launcher of the test's own the updater falls back to its default behaviour,
        // which notSupportedHere() depends on.
        InstallerLauncher::setInstance(nullptr);
    }
    void cleanup() {
        InstallerLauncher::setInstance(nullptr);
        qunsetenv("TMPDIR");
    }

    // Refused before anything goes over the network.
    void refusedUpFront_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("message");
        const QString good = sha256(installerBytes());
        // The digest is good in the address rows, so the address alone can cause the refusal.
        QTest::newRow("http") << "http://127.0.0.1:1/setup.exe" << good
                              << "Adresa installera nije sigurna ili nije ispravna.";
        QTest::newRow("no host") << "https:///setup.exe" << good << "Adresa installera nije sigurna ili nije ispravna.";
        QTest::newRow("file") << "file:///tmp/setup.exe" << good << "Adresa installera nije sigurna ili nije ispravna.";
        // An empty address means the running server's own. Qt Test calls the _data function before
        // init(), so the address of the row's server is not known yet.
        QTest::newRow("no hash") << "" << QString() << "SHA-256 installera nije ispravan.";
        QTest::newRow("63 digits") << "" << good.left(63) << "SHA-256 installera nije ispravan.";
        // Still 64 digits, but 65 characters with the space after the 32nd. Blanks around a digest
        // are accepted in other tests, blanks inside it are not.
        QTest::newRow("blanks inside") << "" << good.left(32) + " " + good.mid(32)
                                       << "SHA-256 installera nije ispravan.";
    }
    void refusedUpFront() {
        QFETCH(QString, url);
        QFETCH(QString, hash);
        if (url.isEmpty()) url = m_server->url();
        // A good installer stands ready, so a request that slipped through would show in the count
        // and not be hidden by a failing server.
        m_server->answer(200, installerBytes());
        // isNull(), not isEmpty(): the null string of the "no hash" row becomes a missing digest.
        const auto out = run(hash.isNull() ? std::nullopt : std::optional<QString>(hash), url);
        QTEST(out->updateError.value_or(QString()), "message");
        QCOMPARE(m_server->requests(), 0);
        QVERIFY(leftovers().isEmpty());
    }

    // Every way the download itself can go wrong leaves nothing behind.
    void badDownloads_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("404") << 404 << QByteArray("not here") << "Preuzimanje nije uspjelo (greška 404).";
        // The body is the right installer with the right digest, so the status alone must stop it.
        QTest::newRow("206") << 206 << installerBytes() << "Preuzimanje nije uspjelo (greška 206).";
        QTest::newRow("empty") << 200 << QByteArray() << "Preuzeti installer je prazan.";
        // Shorter than the two-byte signature, so the check has to cope with a body that ends
        // inside it.
        QTest::newRow("one byte") << 200 << QByteArray("M") << "Preuzeti fajl nije ispravan Windows installer.";
        QTest::newRow("not MZ") << 200 << QByteArray("PK\x03\x04 zip")
                                << "Preuzeti fajl nije ispravan Windows installer.";
        // Begins like a proper installer, but has 5,000 bytes where the digest covers 200,000; the
        // digest comparison has to catch it.
        QTest::newRow("other digest") << 200 << installerBytes(5000) << "Sigurnosna provjera installera nije uspjela.";
    }
    void badDownloads() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server->answer(status, body);
        const auto out = run(sha256(installerBytes()), m_server->url());
        // Takes the text from whichever error was set. If neither was, the string is empty and
        // matches no row.
        QTEST(out->updateError.value_or(out->otherError.value_or(QString())), "message");
        // Exactly one request: a failed download is not tried again.
        QCOMPARE(m_server->requests(), 1);
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(", ")));
    }

    // A connection that breaks off mid-body is the network's failure, not a short installer.
    void interruptedDownload() {
        const QByteArray bytes = installerBytes(400'000);
        // Announces 400,000 bytes and sends 100,000. The digest belongs to the whole file, so the
        // error must come from the broken connection and not from a wrong expectation.
        m_server->answerCut(bytes.left(100'000), bytes.size());
        const auto out = run(sha256(bytes), m_server->url());
        QVERIFY(out->otherError);
        QVERIFY(!out->updateError);
        QVERIFY(leftovers().isEmpty());
    }

#ifndef Q_OS_WIN
    // Off Windows a verified installer cannot be installed: the user is told so and nothing stays.
    void notSupportedHere() {
        m_server->answer(200, installerBytes());
        // Upper case and trailing blanks must be accepted; otherwise the digest error would appear
        // instead of the text checked below.
        const auto out = run(sha256(installerBytes()).toUpper() + "  ", m_server->url());
        QVERIFY(out->updateError);
        QVERIFY(out->updateError->startsWith(QStringLiteral("Automatsko ažuriranje nije podržano")));
        QVERIFY(leftovers().isEmpty());
    }
#endif

    void helperEndsAtOnce() {
        // The shell ends at once with code 7, which must turn up in the message.
        installScripted({QStringLiteral("-c"), QStringLiteral("exit 7")});
        m_server->answer(200, installerBytes());
        const auto out = run(sha256(installerBytes()), m_server->url());
        QCOMPARE(out->updateError.value_or(QString()),
                 QStringLiteral("Windows update helper se prerano zatvorio (greška 7)."));
        QVERIFY(leftovers().isEmpty());
    }

    // The verified installer is handed over in a folder of its own, with the digest that the
    // helper checks again; progress follows the announced length and ends at 1.
    void handedOver_data() {
        QTest::addColumn<bool>("announceLength");
        QTest::newRow("length announced") << true;
        QTest::newRow("no length") << false;
    }
    void handedOver() {
        QFETCH(bool, announceLength);
        // The process must still be running when the updater decides that the start succeeded; one
        // that ends early counts as a failure, as in helperEndsAtOnce().
        ScriptedLauncher *launcher = installScripted({QStringLiteral("-c"), QStringLiteral("sleep 3")});
        const QByteArray bytes = installerBytes(600'000);
        m_server->answer(200, bytes, announceLength);
        const auto out = run(QStringLiteral(" ") + sha256(bytes).toUpper(), m_server->url());
        QVERIFY2(!out->failed(), qPrintable(out->updateError.value_or(out->otherError.value_or(QString()))));

        QVERIFY(launcher->handoff);
        const InstallerHandoff &h = *launcher->handoff;
        // The digest went in with a leading blank and in upper case; the helper must get it
        // trimmed and in lower case.
        QCOMPARE(h.sha256, sha256(bytes));
        QCOMPARE(launcher->marked, h.installerPath);
        QCOMPARE(QFileInfo(h.folder).dir().absolutePath(), QDir(m_temp->path()).absolutePath());
        QVERIFY(QFileInfo(h.folder).fileName().startsWith(WindowsInstallerUpdater::kFolderPrefix));
        QCOMPARE(QFileInfo(h.installerPath).fileName(), WindowsInstallerUpdater::kInstallerFileName);
        QCOMPARE(QFileInfo(h.installerPath).absolutePath(), QDir(h.folder).absolutePath());
        QFile installer(h.installerPath);
        QVERIFY(installer.open(QIODevice::ReadOnly));
        QCOMPARE(installer.readAll(), bytes);
        QVERIFY(!QFile::exists(QDir(h.folder).filePath(WindowsInstallerUpdater::kDownloadFileName)));
#ifdef Q_OS_UNIX
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        // The mask drops the owner's bits. Nothing may remain, so other accounts can neither read
        // nor change the installer between the check here and the helper's own.
        QCOMPARE(QFile::permissions(h.folder) & others, QFile::Permissions());
#endif

        QVERIFY(!m_progress.isEmpty());
        QCOMPARE(m_progress.last(), 1.0);
        if (announceLength) {
            // How many reports come depends on how the bytes arrive; each is a share of the
            // announced length, never going back.
            QVERIFY(m_progress.size() >= 2);
            QVERIFY(std::is_sorted(m_progress.cbegin(), m_progress.cend()));
            QVERIFY(m_progress.first() > 0);
        } else {
            // Without a length no share can be worked out, so the one report is the final 1.0.
            QCOMPARE(m_progress, QList<double>{1.0});
        }
    }
};

ZD_REGISTER_TEST(TstInstallerUpdater)
#include "tst_installer_updater.moc"
