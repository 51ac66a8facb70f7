#include "host/host_app.h"

#include "app/app_entry.h"
#include "app/zentavo_desk_bootstrap.h"
#include "cloud/store/huge_page_heap.h"
#include "core/app_context.h"
#include "core/local/app_locale_manager.h"
#include "host/embedded_backend.h"
#include "host/host_window.h"
#include "host/session_settings_store.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/settings_store.h"
#include "platform/net/backend_settings.h"
#include "platform/net/tls_trust.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/dialogs.h"
#include "shared/base/app_error.h"
#include "shared/base/quit_on_signal.h"

#include <QtCore/QPointer>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <QCoro/QCoroTask>

#include <memory>

namespace host {

namespace {

QCoro::Task<> showDemoNotice(QPointer<app::ZentavoDeskBootstrap> root, QString credentialsPath, QString email) {
    if (!root) co_return;
    const bool english = root->context().localizations()->isEnglish();
    const QString title = english ? QStringLiteral("Demo data") : QStringLiteral("Demo podaci");
    const QString text =
        english ? QStringLiteral(
                      "A demo salon has been created for trying the desk. Sign in as %1; the password is in "
                      "the file (readable only by you):\n%2")
                      .arg(email, credentialsPath)
                : QStringLiteral(
                      "Napravljen je demo salon za isprobavanje. Prijavi se kao %1; lozinka je u datoteci "
                      "(čitljivoj samo tebi):\n%2")
                      .arg(email, credentialsPath);
    const QString ok = QStringLiteral("OK");
    co_await platform::showAlert(root.data(), title, text, ok);
}

// The interface language before the root view exists: the one chosen on this computer, else
// the system's.
bool interfaceIsEnglish() {
    try {
        const auto tag = platform::SettingsStore::instance().getString(core::AppLocaleManager::settingsKey());
        const QLocale locale = l10n::resolveAppLocale(core::AppLocaleManager::localeForTag(tag));
        return l10n::lookupAppLocalizations(locale)->isEnglish();
    } catch (const std::exception &) {
        return false;
    }
}

// Runs the application's entry and places its root view, or shows why it could not start.
QCoro::Task<> startApplication(HostWindow *window, QString credentialsPath, QString demoEmail, int *exitCode) {
    QPointer<HostWindow> guard(window);
    QString failure;
    app::ZentavoDeskBootstrap *root = nullptr;
    try {
        root = app::appMain();
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    if (!guard) co_return;
    if (!root) {
        qCritical().noquote() << "Zentavo Desk could not start:" << failure;
        *exitCode = 1;
        window->showStartFailure(failure);
        co_return;
    }
    window->setRoot(root);
    if (!credentialsPath.isEmpty()) {
        const QPointer<app::ZentavoDeskBootstrap> shown(root);
        co_await showDemoNotice(shown, credentialsPath, demoEmail);
    }
}

// Starts the embedded backend off the UI thread (the window shows "starting" meanwhile), then
// the application. The window, the backend and the exit code belong to runHost and outlive the
// event loop that runs this.
QCoro::Task<> startDesk(HostWindow *window, EmbeddedBackend *embedded, QHash<QString, QVariant> session,
                        int *exitCode) {
    QPointer<HostWindow> guard(window);
    if (embedded) {
        const EmbeddedBackend::StartResult started = co_await embedded->startInBackground();
        if (!guard) co_return;
        if (!started.ok) {
            qCritical().noquote() << "The desk's backend could not start in" << embedded->dataDir() << ":"
                                  << started.error;
            *exitCode = 1;
            window->showStartFailure(started.error);
            co_return;
        }
        platform::SettingsStore::instance().setInt(EmbeddedBackend::portSetting, embedded->port());
        session.insert(platform::BackendSettings::kBackendUrl, embedded->baseUrl().toString());
        session.insert(platform::BackendSettings::kFunctionsUrl, embedded->functionsUrl());
        session.insert(QStringLiteral("backend/embedded"), true);
        QTextStream out(stdout);
        out << "Zentavo Desk: own backend at " << embedded->baseUrl().toString() << " (data: " << embedded->dataDir()
            << ")\n";
        if (embedded->seededDemo())
            out << "Demo business created; the demo owner's credentials are in " << embedded->credentialsPath() << "\n";
        else if (!embedded->seedError().isEmpty())
            out << "The demo business could not be created: " << embedded->seedError() << "\n";
        out.flush();
    }
    if (!session.isEmpty()) SessionSettingsStore::install(session);
    const QString credentialsPath = embedded && embedded->seededDemo() ? embedded->credentialsPath() : QString();
    const QString demoEmail = embedded ? embedded->demoEmail() : QString();
    co_await startApplication(window, credentialsPath, demoEmail, exitCode);
}

}  // namespace

int runHost(int argc, char **argv) {
    // The command line first: --help and --version need no window (nor a display).
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const HostOptions options = HostOptions::parse(arguments);
    if (!options.error.isEmpty()) {
        QTextStream(stderr) << options.error << "\n" << HostOptions::usage() << "\n";
        return 2;
    }
    if (options.help || options.version) {
        QTextStream(stdout) << (options.help ? HostOptions::helpText()
                                             : HostOptions::versionText() + QLatin1Char('\n'));
        return 0;
    }

    // Large answers (a two weeks' calendar, the client book) are read into memory freed again
    // for the next one.
    cloud::keepFreedHeapMemory();
    base::QuitOnSignal::install();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentavo Desk"));
    QApplication::setOrganizationName(QStringLiteral("Zentavo"));
    QApplication::setOrganizationDomain(QStringLiteral("zentavo.local"));
    QTextStream out(stdout);

    // A shared server with a certificate of its own is trusted through a file named here.
    QString startProblem;
    const QString caFile = !options.caFile.isEmpty() ? options.caFile
                                                     : platform::SettingsStore::instance()
                                                           .getString(platform::BackendSettings::kCaFile)
                                                           .value_or(QString())
                                                           .trimmed();
    if (!caFile.isEmpty() && !platform::TlsTrust::trustCertificatesIn(caFile, &startProblem))
        qCritical().noquote() << "Zentavo Desk:" << startProblem;

    // The embedded backend unless an address is given, on the command line or in the settings.
    std::unique_ptr<EmbeddedBackend> embedded;
    QHash<QString, QVariant> session;
    const QString storedUrl = platform::SettingsStore::instance()
                                  .getString(platform::BackendSettings::kBackendUrl)
                                  .value_or(QString())
                                  .trimmed();
    if (!options.backendUrl.isEmpty()) {
        session.insert(platform::BackendSettings::kBackendUrl, options.backendUrl);
    } else if (storedUrl.isEmpty()) {
        EmbeddedBackend::Options backendOptions;
        backendOptions.dataDir = options.dataDir;
        backendOptions.projectId = platform::BackendSettings::projectId();
        const qint64 lastPort = platform::SettingsStore::instance().getInt(EmbeddedBackend::portSetting).value_or(0);
        if (lastPort > 0 && lastPort < 65536) backendOptions.preferredPort = quint16(lastPort);
        embedded = std::make_unique<EmbeddedBackend>(backendOptions);
    }

    std::unique_ptr<HostWindow> window;
    try {
        window = std::make_unique<HostWindow>();
    } catch (const std::exception &e) {
        qCritical("The main window could not be created: %s", e.what());
        return 1;
    }
    // A stop request closes the window first, so that it ends the way a click on "close" does.
    base::QuitOnSignal::connect(&application, [&window] {
        if (window) window->close();
        QApplication::quit();
    });

    // The window shows at once; the backend (loading every stored document) and the application
    // come up behind the "starting" page.
    int exitCode = 0;
    // A certificate file that cannot be trusted stops the start: the desk would otherwise
    // talk to its server without the trust the user asked for.
    window->openMaximised(startProblem, interfaceIsEnglish());
    if (!startProblem.isEmpty()) exitCode = 1;
    else
        platform::startDetached(startDesk(window.get(), embedded.get(), session, &exitCode),
                                QStringLiteral("Starting the desk"));
    const int loopCode = application.exec();
    // The application's objects go before the backend they talk to.
    window.reset();
    embedded.reset();
    return exitCode != 0 ? exitCode : loopCode;
}

}  // namespace host
