/*
 * Runs a version check and shows one of three stacked views depending on its result. State lives
 * in a few members (checking flag, decision, installing flag, progress, error); the coroutines
 * change them and then call refresh(), which derives the visible page and the state of its widgets
 * from them. The constructor starts the first check and each resume of the application starts
 * another. A decision brings up the update screen, whose buttons either run the download and then
 * end the process, or open a web page. Both coroutines hold a QPointer to the gate and test it
 * after each suspension, because the widget may be destroyed meanwhile.
 */
#include "app/windows_update_gate.h"

#include "app/time_limit.h"
#include "app/windows_installer_updater.h"
#include "app/windows_update_exception.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/url_launcher.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/blocking_card.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
const QString kTitle = QStringLiteral("Potrebna je nova verzija");
const QString kText =
    QStringLiteral("Da biste nastavili koristiti Zentavo Desk, preuzmite i instalirajte novu verziju aplikacije.");
const QString kInstall = QStringLiteral("Ažuriraj sada");
const QString kInstalling = QStringLiteral("Preuzimanje…");
const QString kOpenPage = QStringLiteral("Preuzmi installer");
// Stands in for failures that are not a WindowsUpdateException, whose texts are not worded for the
// user; the real text goes to the debug log only.
const QString kGeneralFailure = QStringLiteral("Automatsko preuzimanje nije uspjelo. Pokušajte ponovo.");
const QString kPageNotOpened = QStringLiteral("Stranica za preuzimanje se nije mogla otvoriti.");
}  // namespace

WindowsUpdateGate::WindowsUpdateGate(QWidget *child, docs::Firestore &firestore, QWidget *parent)
    : WindowsUpdateGate(child, firestore, Options{}, parent) {}

// The gate takes over `child`: adding it to the stack reparents it, so it is destroyed with the
// gate. `firestore` is only pointed to and must outlive the gate, since later checks read it
// again.
WindowsUpdateGate::WindowsUpdateGate(QWidget *child, docs::Firestore &firestore, Options options, QWidget *parent)
    : QWidget(parent), m_child(child), m_firestore(&firestore), m_options(std::move(options)) {
    setObjectName(QStringLiteral("windowsUpdateGate"));
    // Filled in here so that downloadAndInstall() can call it without a test; calling an empty
    // std::function would throw.
    if (!m_options.exitApplication) m_options.exitApplication = [](int code) { QCoreApplication::exit(code); };

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_waiting = new QWidget;
    m_waiting->setObjectName(QStringLiteral("updateGateWaiting"));
    auto *waitLayout = new QVBoxLayout(m_waiting);
    waitLayout->addStretch(1);
    waitLayout->addWidget(new platform::CircularProgress(36), 0, Qt::AlignHCenter);
    waitLayout->addStretch(1);
    m_stack->addWidget(m_waiting);
    m_stack->addWidget(m_child);
    // Must come before the first refresh(), which writes to the labels, bar and buttons created in
    // here.
    m_updateScreen = buildUpdateScreen();
    m_stack->addWidget(m_updateScreen);

    platform::AppLifecycle *lifecycle = m_options.lifecycle ? m_options.lifecycle : &platform::AppLifecycle::instance();
    // A repeated check leaves m_checking false, so the current view stays up while it runs and
    // changes only once the result is in. With `this` as context the connection ends with the
    // gate.
    connect(lifecycle, &platform::AppLifecycle::resumed, this,
            [this] { platform::startDetached(checkVersion(), QStringLiteral("Checking the desk's version")); });

    refresh();
    platform::startDetached(checkVersion(), QStringLiteral("Checking the desk's version"));
}

// Returns the screen without a parent; the constructor's stack adopts it. Texts and visibility
// that depend on state are left to refresh().
QWidget *WindowsUpdateGate::buildUpdateScreen() {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("updateGateScreen"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The update screen is the only way on: back requests go nowhere while it shows.
    platform::BackGuard::install(scroll, [] { return true; });

    auto *card = new platform::BlockingCard(520);
    card->icon()->setObjectName(QStringLiteral("updateGateIcon"));
    card->title()->setObjectName(QStringLiteral("updateGateTitle"));
    card->title()->setText(kTitle);
    card->message()->setObjectName(QStringLiteral("updateGateText"));
    card->message()->setText(kText);
    QVBoxLayout *column = card->column();

    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("updateGateProgress"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(6);
    column->addWidget(m_progressBar);
    m_progressLabel = new QLabel;
    m_progressLabel->setObjectName(QStringLiteral("updateGateProgressText"));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_progressLabel);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("updateGateError"));
    m_errorLabel->setProperty("zdRole", QStringLiteral("error"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);

    column->addSpacing(6);
    m_install = new QPushButton(kInstall);
    m_install->setObjectName(QStringLiteral("updateGateInstall"));
    m_install->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_install);
    m_openPage = new QPushButton(kOpenPage);
    m_openPage->setObjectName(QStringLiteral("updateGateOpenPage"));
    m_openPage->setCursor(Qt::PointingHandCursor);
    platform::setButtonVariant(m_openPage, QStringLiteral("outlined"));
    column->addWidget(m_openPage);
    scroll->setWidget(card);

    connect(m_install, &QPushButton::clicked, this,
            [this] { platform::startDetached(downloadAndInstall(), QStringLiteral("Download and install")); });
    connect(m_openPage, &QPushButton::clicked, this, [this] { openDownloadPage(); });
    // The icons are drawn in a fixed colour taken from the theme, so they have to be made anew
    // when the theme changes.
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this,
            [this] { paintButtonIcons(); });
    paintButtonIcons();
    return scroll;
}

void WindowsUpdateGate::paintButtonIcons() {
    // In the colour of each button's text: the palette's text colour would be dark on the
    // filled button in the dark look.
    const platform::ThemeTokens &tokens = platform::ThemeTokens::current();
    m_install->setIcon(platform::materialIcon(
        m_installing ? QStringLiteral("hourglass_top") : QStringLiteral("download"), tokens.onPrimary));
    m_openPage->setIcon(platform::materialIcon(QStringLiteral("open_in_browser"), tokens.primary));
}

// Zero counts as unknown, just as in refresh(). The percentage is rounded: 0.424 gives 42%, while
// 0.004 already leaves the waiting line and gives 0%.
QString WindowsUpdateGate::progressText(std::optional<double> progress) {
    if (!progress || *progress <= 0) return QStringLiteral("Preuzimanje nove verzije…");
    return QStringLiteral("Preuzimanje %1%").arg(std::lround(*progress * 100));
}

// The order of the tests matters: before the first check ends there is no decision either, and
// testing that first would show the child too early. Safe to repeat, as it only copies state into
// widgets.
void WindowsUpdateGate::refresh() {
    if (m_checking) {
        m_stack->setCurrentWidget(m_waiting);
        return;
    }
    if (!m_decision) {
        m_stack->setCurrentWidget(m_child);
        return;
    }
    m_progressBar->setVisible(m_installing);
    m_progressLabel->setVisible(m_installing);
    if (m_installing) {
        const bool known = m_progress && *m_progress > 0;
        m_progressBar->setRange(0, known ? 1000 : 0);  // 0..0: indeterminate
        // Thousandths move the bar more finely than whole percents: 0.424 becomes 424. Clamping
        // keeps a fraction above 1 at the full 1000.
        if (known) m_progressBar->setValue(int(std::lround(std::clamp(*m_progress, 0.0, 1.0) * 1000)));
        m_progressLabel->setText(progressText(m_progress));
    }
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_install->setText(m_installing ? kInstalling : kInstall);
    paintButtonIcons();
    m_install->setEnabled(!m_installing);
    m_openPage->setEnabled(!m_installing);
    m_stack->setCurrentWidget(m_updateScreen);
}

QCoro::Task<void> WindowsUpdateGate::checkVersion() {
    QPointer<WindowsUpdateGate> self(this);
    const std::chrono::milliseconds limit = m_options.timeLimit;
    QCoro::Task<std::optional<WindowsUpdateDecision>> load = WindowsUpdateService::loadDecision(*m_firestore);
    auto limited = withTimeLimit(std::move(load), limit);
    // outcomeOf() delivers a failure as a value, so the lines below run for both results and the
    // waiting view is left even when the check fails.
    platform::Outcome<std::optional<WindowsUpdateDecision>> checked = co_await platform::outcomeOf(std::move(limited));
    // A failed check lets the application through.
    if (checked.failure) qDebug().noquote() << QStringLiteral("Windows update check failed: ") + *checked.failure;
    if (!self) co_return;
    // Two optionals are nested: the outer one is empty when the check failed, the inner one when
    // no update is required. Both end as no decision, which makes refresh() show the child.
    m_decision = checked.value ? std::move(*checked.value) : std::nullopt;
    m_checking = false;
    refresh();
    emit checkFinished();
}

QCoro::Task<void> WindowsUpdateGate::downloadAndInstall() {
    // Nothing suspends between this test and setting the flag, so a second click cannot start a
    // parallel download.
    if (!m_decision || m_installing) co_return;
    m_installing = true;
    // Zero rather than empty, yet shown as indeterminate until the first fraction above zero
    // arrives.
    m_progress = 0.0;
    m_error.reset();
    refresh();

    QPointer<WindowsUpdateGate> self(this);
    // A copy, because a check started by a resume can replace m_decision while the download is
    // suspended.
    const WindowsUpdateDecision decision = *m_decision;
    // Captures the QPointer instead of `this`: the download may still report after the gate is
    // gone, and such calls are dropped.
    const auto onProgress = [self](double fraction) {
        if (!self) return;
        self->m_progress = fraction;
        self->refresh();
    };
    try {
        co_await WindowsInstallerUpdater::downloadAndLaunch(decision.installerSha256, decision.installerUrl,
                                                            onProgress);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Windows automatic update failed: ") + base::AppError::textOf(e);
        if (!self) co_return;
        const auto *update = dynamic_cast<const WindowsUpdateException *>(&e);
        // Clearing the flag enables both buttons again, so the user can retry or use the download
        // page; the decision stays, which keeps the update screen up.
        m_installing = false;
        m_progress.reset();
        m_error = update ? update->message() : kGeneralFailure;
        refresh();
        emit installFinished();
        co_return;
    }
    if (!self) co_return;
    // m_installing stays true on success, so the buttons remain disabled through the exit delay
    // and no second helper can be started.
    m_progress = 1.0;
    refresh();
    emit installFinished();
    co_await QCoro::sleepFor(m_options.exitDelay);
    if (!self) co_return;
    // The helper waits for this process to end before it installs.
    m_options.exitApplication(0);
}

void WindowsUpdateGate::openDownloadPage() {
    if (!m_decision) return;
    // Strict parsing rejects a malformed address, such as one with a stray space, where the
    // tolerant mode would repair it.
    const QUrl url(m_decision->downloadPageUrl, QUrl::StrictMode);
    if (!url.isValid()) return;
    // Only a secure web page: the address comes from a document, and the page hands out the
    // program that the user is about to install.
    const bool opened = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                        platform::UrlLauncher::instance().launch(url);
    // False has two causes: another scheme, for which && skips the launch altogether, or a launch
    // that did not succeed. Both lead to the same message.
    if (opened) return;
    qDebug().noquote() << QStringLiteral("Windows update download page failed to open: ") + url.toDisplayString();
    platform::Snackbar::show(this, kPageNotOpened, 4000);
}

}  // namespace app
