/*
 * Downloads an installer, checks it and hands it to a helper that installs it once the desk has
 * ended. downloadAndLaunch() drives the path: it validates address and digest, streams the reply
 * into a part file in a fresh folder, checks the result, renames it and asks the current
 * InstallerLauncher to mark it and start the helper. On Windows the helper is a PowerShell script
 * written beside the installer. It waits for this process, so nothing is installed until the desk
 * ends. Failures leave as exceptions, and the folder is removed with them.
 */
#include "app/windows_installer_updater.h"

#include "app/windows_update_exception.h"
#include "platform/net/http_client.h"
#include "shared/base/app_error.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroProcess>

#include <algorithm>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace app {

namespace {

// A download that stops moving for this long has failed (the button would otherwise wait for
// ever); a slow but moving download is never cut off.
constexpr int kStalledTransferMs = 60'000;
constexpr int kHelperStartMs = 10'000;
// A helper still running after this long counts as started. One that ends sooner has failed,
// because it should be waiting for the desk.
constexpr int kHelperGraceMs = 1'000;

const QString kUnsafeAddress = QStringLiteral("Adresa installera nije sigurna ili nije ispravna.");
const QString kBadHash = QStringLiteral("SHA-256 installera nije ispravan.");
const QString kEmptyBody = QStringLiteral("Preuzeti installer je prazan.");
const QString kNotExecutable = QStringLiteral("Preuzeti fajl nije ispravan Windows installer.");
const QString kDigestDiffers = QStringLiteral("Sigurnosna provjera installera nije uspjela.");
const QString kNotSupported = QStringLiteral(
    "Automatsko ažuriranje nije podržano na ovom sistemu. Preuzmite installer preko stranice za preuzimanje.");

// Lets a unique_ptr pass a QObject to the event loop for deletion instead of deleting it on the
// spot.
struct LaterDeleter {
    void operator()(QObject *object) const {
        if (object) object->deleteLater();
    }
};

// Accepts lower case only, so the text has to be lowered first. sha256OfFile() returns the same
// form, which makes a plain text comparison enough.
bool isSha256Hex(const QString &text) {
    return text.size() == 64 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

// Only builds the error; the caller throws it.
base::AppError fileError(const QString &what, const QString &path, const QString &reason) {
    return base::AppError::exception(QStringLiteral("%1: %2 (%3)").arg(what, QDir::toNativeSeparators(path), reason));
}

QString statusMessage(int status) { return QStringLiteral("Preuzimanje nije uspjelo (greška %1).").arg(status); }

// The helper for Windows: mark of the web, then the PowerShell script that installs once the desk
// has ended.
class PowerShellInstallerLauncher : public InstallerLauncher {
public:
    void markAsDownloadedFromInternet(const QString &installerPath, const QUrl &installerUrl) override {
        WindowsInstallerUpdater::markAsDownloadedFromInternet(installerPath, installerUrl);
    }

    // The handoff is taken by value because the coroutine still needs it after a suspension. The
    // script goes into the handoff's folder, where it can clean up after itself.
    QCoro::Task<void> startHelper(InstallerHandoff handoff) override {
        const QString script = QDir(handoff.folder).filePath(WindowsInstallerUpdater::kScriptFileName);
        WindowsInstallerUpdater::writeUpdateScript(script);
        const QString program = powerShell();
        const QStringList arguments = WindowsInstallerUpdater::helperArguments(handoff, script);
        co_await WindowsInstallerUpdater::runHelperProcess(program, arguments);
    }

private:
    // The system's own PowerShell rather than whatever "powershell.exe" the search path finds
    // first: the helper goes on to ask for administrator rights.
    static QString powerShell() {
        const QString root = qEnvironmentVariable("SystemRoot");
        const QString system = root + QStringLiteral("\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
        // Without SystemRoot, or with no file at that path, the bare name is left to the search
        // path after all.
        if (!root.isEmpty() && QFileInfo::exists(system)) return system;
        return QStringLiteral("powershell.exe");
    }
};

// Everywhere else: the download page is the way to the new version.
class UnsupportedInstallerLauncher : public InstallerLauncher {
public:
    void markAsDownloadedFromInternet(const QString &, const QUrl &) override {
        throw WindowsUpdateException(kNotSupported);
    }
    QCoro::Task<void> startHelper(InstallerHandoff) override {
        throw WindowsUpdateException(kNotSupported);
        // Never reached, but it makes this function a coroutine, so the exception comes out at the
        // caller's co_await like that of the other launcher.
        co_return;
    }
};

// Returns the slot itself, so instance() can fill it on first use and setInstance() can replace
// its content.
std::unique_ptr<InstallerLauncher> &launcherSlot() {
    static std::unique_ptr<InstallerLauncher> launcher;
    return launcher;
}

}  // namespace

InstallerLauncher &InstallerLauncher::instance() {
    if (!launcherSlot()) {
#ifdef Q_OS_WIN
        launcherSlot() = std::make_unique<PowerShellInstallerLauncher>();
#else
        launcherSlot() = std::make_unique<UnsupportedInstallerLauncher>();
#endif
    }
    return *launcherSlot();
}

// Destroys the launcher held so far, so references from instance() end here. Passing null makes
// the next instance() create the platform's own one again.
void InstallerLauncher::setInstance(std::unique_ptr<InstallerLauncher> launcher) {
    launcherSlot() = std::move(launcher);
}

// A missing file is fine; only one that exists and cannot be removed is an error.
void WindowsInstallerUpdater::deleteIfPresent(const QString &file) {
    QFile f(file);
    if (f.exists() && !f.remove()) throw fileError(QStringLiteral("Fajl se ne može obrisati"), file, f.errorString());
}

void WindowsInstallerUpdater::verifyWindowsExecutable(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("Fajl se ne može otvoriti"), file, f.errorString());
    // Windows executables begin with "MZ". A file of fewer than two bytes gives a shorter head and
    // fails the same comparison.
    const QByteArray head = f.read(2);
    f.close();
    if (head != QByteArrayLiteral("MZ")) throw WindowsUpdateException(kNotExecutable);
}

QString WindowsInstallerUpdater::sha256OfFile(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("Fajl se ne može otvoriti"), file, f.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The file is read piece by piece, so a large installer does not have to fit in memory.
    if (!hash.addData(&f)) throw fileError(QStringLiteral("Fajl se ne može pročitati"), file, f.errorString());
    return QString::fromLatin1(hash.result().toHex());
}

// Zone 3 is the Internet zone, the mark that Windows looks for on downloaded files.
QByteArray WindowsInstallerUpdater::zoneIdentifier(const QUrl &installerUrl) {
    // Fully encoded, so that the address cannot break the lines of the stream.
    return QByteArrayLiteral("[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=") + installerUrl.toEncoded() + "\r\n";
}

void WindowsInstallerUpdater::markAsDownloadedFromInternet(const QString &installerPath, const QUrl &installerUrl) {
#ifdef Q_OS_WIN
    // The mark is an alternate data stream of the installer, addressed by a suffix to its path. It
    // leaves the file's main content, and so its SHA-256, unchanged.
    const QString stream = QDir::toNativeSeparators(installerPath) + QStringLiteral(":Zone.Identifier");
    HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(stream.utf16()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw fileError(QStringLiteral("Oznaka preuzimanja se ne može zapisati"), stream,
                        QStringLiteral("Windows greška %1").arg(GetLastError()));
    const QByteArray content = zoneIdentifier(installerUrl);
    DWORD written = 0;
    // A short write counts as a failure as well, not only a call that reports one.
    const bool ok = WriteFile(handle, content.constData(), DWORD(content.size()), &written, nullptr) &&
                    written == DWORD(content.size()) && FlushFileBuffers(handle);
    // Read before CloseHandle(), which may overwrite the last error.
    const DWORD error = ok ? 0 : GetLastError();
    CloseHandle(handle);
    if (!ok)
        throw fileError(QStringLiteral("Oznaka preuzimanja se ne može zapisati"), stream,
                        QStringLiteral("Windows greška %1").arg(error));
#else
    Q_UNUSED(installerPath);
    Q_UNUSED(installerUrl);
    throw WindowsUpdateException(kNotSupported);
#endif
}

// The script waits for the desk to end, because its files cannot be replaced while it runs. Exit
// code 3010 means success with a restart pending, so it passes like 0. After a failure the
// application is started again if its file is still there. The final block removes installer and
// script in either case, and the folder only when nothing else is left in it.
QString WindowsInstallerUpdater::updateScript() {
    // ASCII only: Windows PowerShell reads a script without a byte order mark in the system's
    // code page.
    return QStringLiteral(R"ps(param(
    [Parameter(Mandatory = $true)][string]$Installer,
    [Parameter(Mandatory = $true)][string]$Application,
    [Parameter(Mandatory = $true)][int]$ParentProcessId,
    [Parameter(Mandatory = $true)][string]$InstallerSha256
)

$ErrorActionPreference = 'Stop'
$logFile = Join-Path $env:TEMP 'Zentavo-Desk-Update.log'

function Write-UpdateLog([string]$Message) {
    try {
        $line = (Get-Date -Format 'yyyy-MM-dd HH:mm:ss') + ' ' + $Message
        Add-Content -LiteralPath $logFile -Value $line -Encoding UTF8
    } catch {
    }
}

try {
    Write-UpdateLog 'Update helper je pokrenut.'

    $parent = Get-Process -Id $ParentProcessId -ErrorAction SilentlyContinue
    if ($parent) {
        $parent.WaitForExit()
    }
    Write-UpdateLog 'Stara aplikacija je zatvorena. Pokrecem NSIS installer.'

    # The installer runs with administrator rights: it is checked again right before it starts
    # and held open against writers until it has ended, so that nothing can swap it in between.
    $lock = [System.IO.File]::Open($Installer, [System.IO.FileMode]::Open, [System.IO.FileAccess]::Read, [System.IO.FileShare]::Read)
    try {
        $sha = [System.Security.Cryptography.SHA256]::Create()
        try {
            $actual = -join ($sha.ComputeHash($lock) | ForEach-Object { $_.ToString('x2') })
        } finally {
            $sha.Dispose()
        }
        if ($actual -ne $InstallerSha256.ToLowerInvariant()) {
            throw 'Installer je izmijenjen nakon provjere.'
        }
        $process = Start-Process -FilePath $Installer -ArgumentList '/S' -Verb RunAs -PassThru -Wait
        $exitCode = $process.ExitCode
    } finally {
        $lock.Dispose()
    }

    Write-UpdateLog ('Installer je zavrsio kodom ' + $exitCode + '.')
    if ($exitCode -ne 0 -and $exitCode -ne 3010) {
        throw ('Installer nije uspio. Kod: ' + $exitCode)
    }
    if (-not (Test-Path -LiteralPath $Application -PathType Leaf)) {
        throw ('Nova aplikacija nije pronadjena: ' + $Application)
    }
    Start-Process -FilePath $Application
    Write-UpdateLog 'Nova verzija aplikacije je pokrenuta.'
} catch {
    Write-UpdateLog ('GRESKA: ' + $_.Exception.Message)
    if (Test-Path -LiteralPath $Application -PathType Leaf) {
        try { Start-Process -FilePath $Application } catch { }
    }
} finally {
    Remove-Item -LiteralPath $Installer -Force -ErrorAction SilentlyContinue
    Remove-Item -LiteralPath $PSCommandPath -Force -ErrorAction SilentlyContinue
    $folder = Split-Path -Parent $PSCommandPath
    if (-not (Get-ChildItem -LiteralPath $folder -Force -ErrorAction SilentlyContinue)) {
        Remove-Item -LiteralPath $folder -Force -ErrorAction SilentlyContinue
    }
}
)ps");
}

void WindowsInstallerUpdater::writeUpdateScript(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw fileError(QStringLiteral("Skripta ažuriranja se ne može zapisati"), file, f.errorString());
    const QByteArray text = updateScript().toUtf8();
    // The flush brings out a failed buffered write, such as on a full disk, while it can still be
    // reported.
    if (f.write(text) != text.size() || !f.flush())
        throw fileError(QStringLiteral("Skripta ažuriranja se ne može zapisati"), file, f.errorString());
}

// PowerShell passes everything after -File to the script, so its own switches have to come before
// it. The names that follow must match the script's param block. The application path is that of
// the running program, so the new version is expected at the same place.
QStringList WindowsInstallerUpdater::helperArguments(const InstallerHandoff &handoff, const QString &scriptPath) {
    return {QStringLiteral("-NoLogo"),
            QStringLiteral("-NoProfile"),
            QStringLiteral("-NonInteractive"),
            QStringLiteral("-ExecutionPolicy"),
            QStringLiteral("Bypass"),
            QStringLiteral("-WindowStyle"),
            QStringLiteral("Hidden"),
            QStringLiteral("-File"),
            QDir::toNativeSeparators(scriptPath),
            QStringLiteral("-Installer"),
            QDir::toNativeSeparators(handoff.installerPath),
            QStringLiteral("-Application"),
            QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
            QStringLiteral("-ParentProcessId"),
            QString::number(QCoreApplication::applicationPid()),
            QStringLiteral("-InstallerSha256"),
            handoff.sha256};
}

// Program and arguments are taken by value, since a coroutine may outlive the caller's own copies.
QCoro::Task<void> WindowsInstallerUpdater::runHelperProcess(QString program, QStringList arguments) {
    // Never deleted while the helper runs: deleting a QProcess ends its process, and the helper
    // has to outlive this one. It goes once the helper has ended (when that happens before we do).
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    // With null devices the helper has no pipes to the desk that would break when the desk ends.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    // The hidden window style is applied by PowerShell itself, after a console could already have
    // appeared; this flag prevents the console.
    process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
#endif
    process->start();
    const bool started = co_await qCoro(process).waitForStarted(kHelperStartMs);
    // A start that failed and one that took longer than the limit both end here.
    if (!started) {
        const QString reason = process->errorString();
        process->deleteLater();
        throw base::AppError::exception(QStringLiteral("Windows update helper se ne može pokrenuti: %1").arg(reason));
    }
    // Here a false result is the good case: the helper is still running when the grace time is
    // over.
    const bool finished = co_await qCoro(process).waitForFinished(kHelperGraceMs);
    if (finished || process->state() == QProcess::NotRunning) {
        const int code = process->exitCode();
        process->deleteLater();
        // Even exit code 0 is a failure at this point, since the script cannot have finished its
        // work while the desk runs.
        throw WindowsUpdateException(
            QStringLiteral("Windows update helper se prerano zatvorio (greška %1).").arg(code));
    }
    // Connected only now, because the paths above still read the process and schedule its deletion
    // themselves.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

QCoro::Task<void> WindowsInstallerUpdater::downloadAndLaunch(std::optional<QString> expectedSha256,
                                                             QString installerUrl, ProgressCallback onProgress) {
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(installerUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        throw WindowsUpdateException(kUnsafeAddress);
    // A missing digest becomes an empty text and fails the next check, so nothing is downloaded
    // without one.
    const QString expected = expectedSha256.value_or(QString()).trimmed().toLower();
    if (!isSha256Hex(expected)) throw WindowsUpdateException(kBadHash);

    // A folder made fresh for this attempt and private to this user: nothing that was lying in
    // the shared temporary folder can be taken for the installer or the script. It goes again,
    // with everything in it, when the attempt fails.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(kFolderPrefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        throw fileError(QStringLiteral("Privremeni folder se ne može napraviti"), QDir::tempPath(),
                        folder.errorString());
    // The download has its own name; the installer's name appears only after the checks have
    // passed.
    const QString partPath = folder.filePath(kDownloadFileName);
    const QString installerPath = folder.filePath(kInstallerFileName);
    deleteIfPresent(partPath);
    deleteIfPresent(installerPath);
    deleteIfPresent(folder.filePath(kScriptFileName));

    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly))
        throw fileError(QStringLiteral("Fajl se ne može zapisati"), partPath, part.errorString());
    qint64 received = 0;
    qint64 announced = -1;  // -1: not read yet
    // A status or write error kept here marks the transfer as given up, and is reported after the
    // reply has ended.
    int refusedStatus = 0;
    QString writeError;

    // The manager and its reply go with deleteLater(): this coroutine resumes from inside the
    // reply's own signal, where deleting it would pull it from under Qt's feet.
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    QNetworkRequest request(url);
    // Redirects are followed, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kStalledTransferMs);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(manager->get(request));
    QNetworkReply *r = reply.get();
    const auto abortSoon = [r] {
        // Not from inside the reply's own signal: aborting finishes the reply at once.
        QTimer::singleShot(0, r, [r] {
            if (!r->isFinished()) r->abort();
        });
    };

    // Moves the bytes that have arrived into the part file. It runs on each readyRead and once
    // more after the end if something is left.
    const auto drain = [&] {
        // Once the transfer is given up, data that still arrives before the abort is read and
        // thrown away.
        if (refusedStatus != 0 || !writeError.isEmpty()) {
            r->readAll();
            return;
        }
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Checked before anything is written, so the body of an error page does not reach the part
        // file.
        if (status != 200) {
            refusedStatus = status;
            abortSoon();
            return;
        }
        // A missing length gives 0, which means unknown; the progress line below then stays
        // silent.
        if (announced < 0)
            announced = std::max<qint64>(0, r->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        const QByteArray chunk = r->readAll();
        if (chunk.isEmpty()) return;
        if (part.write(chunk) != chunk.size()) {
            writeError = part.errorString();
            abortSoon();
            return;
        }
        received += chunk.size();
        // 25 MB received of 100 MB announced reports 0.25. The clamp holds the value at 1.0 if
        // more arrives than was announced.
        if (announced >= 1 && onProgress) onProgress(std::clamp(double(received) / double(announced), 0.0, 1.0));
    };
    const QMetaObject::Connection reading = QObject::connect(r, &QNetworkReply::readyRead, r, drain);
    co_await r;
    // Picks up bytes for which no readyRead was handled before the reply finished.
    if (r->bytesAvailable() > 0) drain();
    // drain refers to this function's local variables, so it must not be called by the reply any
    // longer.
    QObject::disconnect(reading);
    // Closing writes out what the file still buffers; the checks below open it again by path and
    // would otherwise miss the end.
    part.close();

    // Our own reasons come first: after an abort the reply itself only reports a cancelled
    // operation.
    if (!writeError.isEmpty()) throw fileError(QStringLiteral("Fajl se ne može zapisati"), partPath, writeError);
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (refusedStatus != 0) throw WindowsUpdateException(statusMessage(refusedStatus));
    // Catches a refusal without a body, for which drain may never have run.
    if (status.isValid() && status.toInt() != 200) throw WindowsUpdateException(statusMessage(status.toInt()));
    // What remains are transport failures, including a transfer that broke off after status 200.
    if (r->error() != QNetworkReply::NoError) throw platform::NetworkError(r->errorString());
    // From here on r must not be used; the reply is waiting for its deletion.
    reply.reset();
    manager.reset();

    if (received == 0) throw WindowsUpdateException(kEmptyBody);
    // The cheap header check comes before the hash and gives a clearer message when the download
    // is, say, a web page.
    verifyWindowsExecutable(partPath);
    if (sha256OfFile(partPath) != expected) throw WindowsUpdateException(kDigestDiffers);
    QFile downloaded(partPath);
    // rename() does not overwrite an existing file, which is why the target was cleared above.
    if (!downloaded.rename(installerPath))
        throw fileError(QStringLiteral("Installer se ne može preimenovati"), partPath, downloaded.errorString());

    InstallerLauncher &launcher = InstallerLauncher::instance();
    launcher.markAsDownloadedFromInternet(installerPath, url);
    // Reports completion even when the length was unknown and no progress has been sent so far.
    if (onProgress) onProgress(1.0);
    // The digest travels along so that the script can check the installer again just before
    // running it.
    InstallerHandoff handoff{folder.path(), installerPath, url, expected};
    // If this throws, the folder still removes itself, so a failed start does not leave the
    // installer behind.
    co_await launcher.startHelper(std::move(handoff));
    // The helper owns the folder from now on and removes it when it is done.
    folder.setAutoRemove(false);
}

}  // namespace app
