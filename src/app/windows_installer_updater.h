#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

// The verified installer as it is handed to the platform's helper.
struct InstallerHandoff {
    QString folder;  // private to this attempt; holds the installer and the helper script
    QString installerPath;
    QUrl installerUrl;
    QString sha256;  // lower-case hex; the helper checks the installer against it again
};

// What turns a verified installer into an installation. On Windows: the mark of the web, the
// PowerShell helper that waits for the desk to end and runs the installer silently, then starts
// the new version. Other systems cannot install the Windows installer.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    virtual void markAsDownloadedFromInternet(const QString &installerPath, const QUrl &installerUrl) = 0;
    // Completes once the helper runs; fails when it cannot be started or ends at once.
    virtual QCoro::Task<void> startHelper(InstallerHandoff handoff) = 0;

    // One per process: the operating system's one installer hand-off (tests install their own).
    static InstallerLauncher &instance();
    static void setInstance(std::unique_ptr<InstallerLauncher> launcher);
};

// Downloads the installer of an update, verifies it and hands it to the platform's helper. The
// desk is ended by the caller right after success, which lets the helper go on.
class WindowsInstallerUpdater {
public:
    static inline const QString kDownloadFileName = QStringLiteral("Zentavo-Desk-Windows.exe.part");
    static inline const QString kInstallerFileName = QStringLiteral("Zentavo-Desk-Windows.exe");
    static inline const QString kScriptFileName = QStringLiteral("Zentavo-Desk-Update.ps1");
    static inline const QString kLogFileName = QStringLiteral("Zentavo-Desk-Update.log");
    // Each attempt works in a fresh folder of this name and a unique suffix in the temporary folder.
    static inline const QString kFolderPrefix = QStringLiteral("Zentavo-Desk-Update-");

    using ProgressCallback = std::function<void(double)>;

    // Downloads (streamed, reporting fractions 0..1 while the length is known), checks that the
    // file is a Windows executable whose SHA-256 is `expectedSha256`, and starts the helper.
    // Fails with WindowsUpdateException, or with the error of the network or file layer; a
    // failed attempt leaves nothing behind.
    static QCoro::Task<void> downloadAndLaunch(std::optional<QString> expectedSha256, QString installerUrl,
                                               ProgressCallback onProgress = {});

    static void deleteIfPresent(const QString &file);
    // Fails with WindowsUpdateException unless the file begins with "MZ".
    static void verifyWindowsExecutable(const QString &file);
    // The lower-case hex SHA-256 of a file, read in a stream.
    static QString sha256OfFile(const QString &file);
    // Writes the mark of the web into the installer's "Zone.Identifier" stream (Windows only).
    static void markAsDownloadedFromInternet(const QString &installerPath, const QUrl &installerUrl);
    // The mark of the web's text for an installer from `installerUrl`.
    static QByteArray zoneIdentifier(const QUrl &installerUrl);
    // The helper script as UTF-8.
    static void writeUpdateScript(const QString &file);
    static QString updateScript();
    // The helper's command line: script, installer, this program, this process and the digest.
    static QStringList helperArguments(const InstallerHandoff &handoff, const QString &scriptPath);

    // Starts a helper that is meant to outlive this process and waits one second: a helper that
    // has ended by then could not do its work.
    static QCoro::Task<void> runHelperProcess(QString program, QStringList arguments);
};

}  // namespace app
