/*
 * Shows the registration form, creates the account, sends the verification e-mail and signs the
 * new user out again before returning to the sign-in page. Input is validated first, and only a
 * valid form makes the page busy. The account work holds its own reference to the auth service, so
 * it can go on after the page is gone, while anything that touches the page afterwards first
 * checks that it still exists.
 */
#include "features/auth/register_page.h"

#include "core/app_context.h"
#include "features/auth/auth_form.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/router.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace auth {

namespace {

// A failed final sign-out leaves the new, unverified user signed in; it is tried again a few
// times, and a last failure only reaches the log (the sign-in page then shows the unverified
// notice for that user).
QCoro::Task<bool> signOutWithRetries(std::shared_ptr<core::AuthService> auth) {
    constexpr int attempts = 3;
    // Returns true on the first success. If all three attempts fail, there are three warnings and
    // two pauses of 300 ms, then false.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        auto signingOut = auth->signOut();
        const std::optional<QString> failure = co_await platform::failureOf(std::move(signingOut));
        if (!failure) co_return true;
        qWarning().noquote() << "Signing out after the registration failed (attempt" << attempt << "):" << *failure;
        // No pause follows the last attempt, as nothing comes after it.
        if (attempt < attempts) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(300);
            // Waiting on the timer suspends the coroutine until the timeout, so the event loop and
            // the interface keep running.
            co_await timer;
        }
    }
    co_return false;
}

// The account, then its verification e-mail: one step for the page, which fails as either does.
QCoro::Task<> registerAndSendVerification(std::shared_ptr<core::AuthService> auth, QString email, QString password) {
    // The order matters: sendVerificationEmail is given no address and relies on the user that the
    // registration has just created. If registering throws, no e-mail is requested.
    co_await auth->registerEmail(email, password);
    co_await auth->sendVerificationEmail();
}

}  // namespace

RegisterPage::RegisterPage(core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_auth(std::make_shared<core::AuthService>(context.auth())) {
    setObjectName(QStringLiteral("registerPage"));
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *bar = new platform::AppBar(QStringLiteral("Registracija"));
    bar->addBackButton(
        [this] {
            // The bar's back button is not disabled by setBusy, so its handler has to check the
            // flag itself.
            if (!m_busy) goToLogin();
        },
        QStringLiteral("Nazad na login"));
    pageLayout->addWidget(bar);
    QBoxLayout *column = detail::centredColumn(this, pageLayout);

    auto *card = new platform::Card(nullptr, true);
    card->setObjectName(QStringLiteral("registerCard"));
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(32, 32, 32, 32);
    form->setSpacing(8);
    column->addWidget(card);

    auto *heading = new QLabel(QStringLiteral("Napravi nalog"));
    heading->setObjectName(QStringLiteral("registerHeading"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(platform::ThemeTokens::current().figurePixelSize);
    headingFont.setWeight(QFont::ExtraBold);
    heading->setFont(headingFont);
    form->addWidget(heading);
    form->addSpacing(12);

    m_email = detail::addLabelledField(form, QStringLiteral("registerEmail"), QStringLiteral("Email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    form->addSpacing(6);
    m_password = detail::addLabelledField(form, QStringLiteral("registerPassword"), QStringLiteral("Lozinka"));
    m_eye = detail::addEyeButton(m_password, QStringLiteral("registerPasswordToggle"));
    // One eye serves both password fields; the repeat field has none of its own.
    connect(m_eye, &QAction::triggered, this, [this] { setPasswordHidden(!m_passwordHidden); });
    form->addSpacing(6);
    m_repeat =
        detail::addLabelledField(form, QStringLiteral("registerRepeatPassword"), QStringLiteral("Ponovi lozinku"));
    // Called only now because it changes both password fields and the eye, so m_repeat must exist
    // first.
    setPasswordHidden(true);
    form->addSpacing(14);

    m_submit = new QPushButton(QStringLiteral("Registruj se"));
    m_submit->setObjectName(QStringLiteral("registerButton"));
    m_submit->setMinimumHeight(48);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // registerAccount sets m_busy before its first wait when the input is valid, so a second
        // click cannot start another registration.
        if (!m_busy) platform::startDetached(registerAccount(), QStringLiteral("Registering an account"));
    });
    form->addWidget(m_submit);

    m_back = new QPushButton(QStringLiteral("Nazad na login"));
    m_back->setObjectName(QStringLiteral("registerBackButton"));
    platform::setButtonVariant(m_back, QStringLiteral("text"));
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (!m_busy) goToLogin();
    });
    form->addWidget(m_back);
}

// Returns the first problem found, or an empty text when the input may be sent. The order decides
// which message appears: "abc12" with a different repetition reports the length, 5 being less than
// 6, and not the mismatch. The e-mail is checked only for being blank, and the password is
// compared as typed, without trimming.
QString RegisterPage::validate(const QString &email, const QString &password, const QString &repeated) {
    if (email.trimmed().isEmpty() || password.isEmpty()) return QStringLiteral("Email i lozinka su obavezni.");
    if (password.size() < 6) return QStringLiteral("Lozinka mora imati bar 6 karaktera.");
    if (password != repeated) return QStringLiteral("Lozinke se ne poklapaju.");
    return {};
}

// Keeps the flag and both form buttons in step; the back button is disabled so that the page is
// not left in the middle of a registration.
void RegisterPage::setBusy(bool busy) {
    m_busy = busy;
    platform::setButtonBusy(m_submit, busy);
    m_back->setEnabled(!busy);
}

// Both fields always switch together, so the user can compare the two entries.
void RegisterPage::setPasswordHidden(bool hidden) {
    m_passwordHidden = hidden;
    detail::setHiddenText(m_password, hidden);
    detail::setHiddenText(m_repeat, hidden);
    detail::setEyeIcon(m_eye, hidden);
}

void RegisterPage::goToLogin() { m_context.router().go(QStringLiteral("/login")); }

QCoro::Task<> RegisterPage::registerAccount() {
    // The trimmed address is used for the account and again in the final message; the password
    // keeps its blanks.
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    const QString problem = validate(m_email->text(), password, m_repeat->text());
    // The page is not busy yet, so leaving here needs no reset, and the user can correct the input
    // and try again.
    if (!problem.isEmpty()) {
        const QString title = QStringLiteral("Greška");
        co_await show(title, problem);
        co_return;
    }

    // The guarded pointer turns null if the page is destroyed during one of the waits below.
    QPointer<RegisterPage> self(this);
    // This copy keeps the service alive for the registration and the sign-out even if the page,
    // which holds m_auth, is destroyed.
    std::shared_ptr<core::AuthService> auth = m_auth;
    setBusy(true);
    auto registering = registerAndSendVerification(auth, email, password);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(registering));
    // The account exists and its e-mail is on its way: a failing sign-out does not make that a
    // failed registration; it is retried.
    if (!failure) co_await signOutWithRetries(auth);
    // The check comes after the sign-out on purpose: signing out uses only the local auth pointer
    // and has to happen even when the page is gone.
    if (!self) co_return;
    // The page stays busy through the sign-out retries too, so the form is released only when all
    // account work has ended.
    setBusy(false);
    // After a failure the form keeps its contents and the page stays open for another attempt.
    if (failure) {
        const QString title = QStringLiteral("Registracija greška");
        co_await show(title, *failure);
        co_return;
    }
    const QString title = QStringLiteral("Provjeri email");
    const QString text = QStringLiteral("Poslali smo verification email na:\n") + email +
                         QStringLiteral("\n\nVerifikuj email, pa se prijavi.");
    co_await show(title, text);
    // After "OK": on to the sign-in page, once the alert's button has finished its click.
    if (self) QMetaObject::invokeMethod(self, &RegisterPage::goToLogin, Qt::QueuedConnection);
}

// Title and text are taken by value so that the coroutine's frame holds them while the alert is
// open. It resumes when the alert is closed, and callers that go on to use the page must check
// again that it exists.
QCoro::Task<> RegisterPage::show(QString title, QString text) {
    const QString ok = QStringLiteral("OK");
    co_await platform::showAlert(this, title, text, ok);
}

}  // namespace auth
