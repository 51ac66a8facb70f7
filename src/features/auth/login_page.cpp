/*
 * Shows the e-mail sign-in form and runs the sign-in as a coroutine. The constructor builds all
 * widgets and then calls refresh, which later runs again on each session or theme change and
 * derives the notice and its buttons from the session's state. A busy flag keeps a second attempt
 * from starting while one is running. A failed attempt ends in an alert, while a successful one
 * shows nothing here, and the page only hears of it through the session's change signal.
 */
#include "features/auth/login_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/auth/auth_form.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace auth {

namespace {

// An empty result means that there is nothing to explain, and refresh then hides the notice. The
// loadFailed state also ends in the default branch, because its text needs the session's failure,
// which refresh adds.
QString noticeFor(core::OwnerState state, const l10n::AppLocalizations &l10n) {
    switch (state) {
    case core::OwnerState::emailUnverified:
        return l10n.text(
            {.bs = QStringLiteral("Email nije verifikovan. Provjeri inbox i klikni verification link."),
             .en = QStringLiteral("Email is not verified. Check your inbox and click the verification link."),
             .sr = QStringLiteral("Email nije verifikovan. Proveri inbox i klikni verification link."),
             .srLatn = QString()});
    case core::OwnerState::notOwner:
        return l10n.text(QStringLiteral("Nemaš owner pristup."), QStringLiteral("You do not have owner access."));
    case core::OwnerState::inactive:
        return l10n.text(QStringLiteral("Owner nalog je deaktiviran."),
                         QStringLiteral("The owner account is deactivated."));
    case core::OwnerState::noAccess:
        return l10n.text(QStringLiteral("Nemaš accessLevels. Kontaktiraj podršku."),
                         QStringLiteral("You do not have access levels. Contact support."));
    default: return {};
    }
}

}  // namespace

LoginPage::LoginPage(core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_auth(std::make_shared<core::AuthService>(context.auth())) {
    setObjectName(QStringLiteral("loginPage"));
    // The handle is kept in a local because tr refers to the object behind it for the rest of the
    // constructor.
    const auto l10n = context.localizations();
    const l10n::AppLocalizations &tr = *l10n;

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *column = detail::centredColumn(this, pageLayout);

    auto *card = new platform::Card(nullptr, true);
    card->setObjectName(QStringLiteral("loginCard"));
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(32, 32, 32, 32);
    form->setSpacing(8);
    column->addWidget(card);

    auto *logo = new platform::Icon(QStringLiteral("event_available"), 44);
    logo->setObjectName(QStringLiteral("loginLogo"));
    logo->setColor(platform::ThemeTokens::current().primary);
    form->addWidget(logo, 0, Qt::AlignHCenter);

    m_heading = new QLabel(QStringLiteral("Zentavo Desk"));
    m_heading->setObjectName(QStringLiteral("loginHeading"));
    m_heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(platform::ThemeTokens::current().displayPixelSize);
    headingFont.setWeight(QFont::ExtraBold);
    m_heading->setFont(headingFont);
    form->addWidget(m_heading);
    form->addSpacing(12);

    m_notice = new QFrame;
    m_notice->setObjectName(QStringLiteral("loginNotice"));
    auto *noticeLayout = new QHBoxLayout(m_notice);
    noticeLayout->setContentsMargins(14, 12, 14, 12);
    noticeLayout->setSpacing(10);
    auto *noticeIcon = new platform::Icon(QStringLiteral("info"), 20);
    noticeIcon->setColor(platform::ThemeTokens::current().primary);
    noticeLayout->addWidget(noticeIcon, 0, Qt::AlignTop);
    m_noticeText = new QLabel;
    m_noticeText->setObjectName(QStringLiteral("loginNoticeText"));
    m_noticeText->setWordWrap(true);
    // Plain text keeps markup characters in a failure message from being rendered as rich text.
    m_noticeText->setTextFormat(Qt::PlainText);
    noticeLayout->addWidget(m_noticeText, 1);
    form->addWidget(m_notice);

    m_resend = new QPushButton(
        tr.text(QStringLiteral("Pošalji verification email ponovo"), QStringLiteral("Send verification email again")));
    m_resend->setObjectName(QStringLiteral("loginResendButton"));
    platform::setButtonVariant(m_resend, QStringLiteral("outlined"));
    // The click handler cannot wait for a coroutine, so the task is started detached, with a label
    // that names it.
    connect(m_resend, &QPushButton::clicked, this,
            [this] { platform::startDetached(resendVerification(), QStringLiteral("Resend verification")); });
    form->addWidget(m_resend);

    m_retry = new QPushButton(core::OwnerSession::retryLabel(&tr));
    m_retry->setObjectName(QStringLiteral("loginRetryButton"));
    platform::setButtonVariant(m_retry, QStringLiteral("outlined"));
    // Retrying is left to the session; this page reacts only when the session reports a change.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_context.session().retry(); });
    form->addWidget(m_retry);
    form->addSpacing(4);

    m_email = detail::addLabelledField(form, QStringLiteral("loginEmail"), QStringLiteral("Email"), &m_emailLabel);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    form->addSpacing(6);
    m_password =
        detail::addLabelledField(form, QStringLiteral("loginPassword"),
                                 tr.text(QStringLiteral("Lozinka"), QStringLiteral("Password")), &m_passwordLabel);
    m_eye = detail::addEyeButton(m_password, QStringLiteral("loginPasswordToggle"));
    connect(m_eye, &QAction::triggered, this, [this] { setPasswordHidden(!m_passwordHidden); });
    // This runs after both the field and the eye exist, since it changes the two together and
    // brings them in line with m_passwordHidden.
    setPasswordHidden(true);
    form->addSpacing(14);

    m_submit = new QPushButton(tr.text(QStringLiteral("Prijavi se (Email)"), QStringLiteral("Sign in (Email)")));
    m_submit->setObjectName(QStringLiteral("loginButton"));
    m_submit->setMinimumHeight(48);
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // A QCoro task runs at once up to its first wait, so loginEmail has set m_busy before this
        // handler returns, and a second click or Enter finds it set.
        if (!m_busy) platform::startDetached(loginEmail(), QStringLiteral("Signing in by e-mail"));
    });
    // Enter in either field signs in, as a user of a sign-in form expects.
    for (QLineEdit *field : {m_email, m_password})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            // Enter does not pass through the submit button, so the button's busy state cannot
            // stop it and the flag has to be checked here too.
            if (!m_busy) platform::startDetached(loginEmail(), QStringLiteral("Signing in by e-mail"));
        });
    form->addWidget(m_submit);

    // The page is the receiver of both connections, so they end when it is destroyed.
    connect(&context.session(), &core::OwnerSession::changed, this, &LoginPage::refresh);
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, &LoginPage::refresh);
    // The first call comes last because refresh touches the notice, the submit button and both
    // buttons under the notice, which must exist by then.
    refresh();
}

// Derives the visible parts afresh from the session, so it may be called at any time and any
// number of times. For emailUnverified the notice and the resend button show and retry is hidden;
// for loadFailed the notice and retry show and resend is hidden.
void LoginPage::refresh() {
    const core::OwnerSession &session = m_context.session();
    const auto l10n = m_context.localizations();
    const l10n::AppLocalizations &tr = *l10n;
    const core::OwnerState state = session.state();

    QString notice = noticeFor(state, tr);
    if (state == core::OwnerState::loadFailed) notice = core::OwnerSession::loadFailedNotice(&tr, session.failure());
    m_noticeText->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    m_resend->setVisible(state == core::OwnerState::emailUnverified);
    m_retry->setVisible(state == core::OwnerState::loadFailed);

    // Set again on each call because refresh also answers theme changes.
    platform::setRole(m_notice, QStringLiteral("accentNotice"));
    // The flag keeps its value; the call only applies the matching state to the buttons again.
    setBusy(m_busy);
}

// The one place that changes m_busy, so that the flag and the three buttons cannot drift apart.
// The fields stay editable during an attempt.
void LoginPage::setBusy(bool busy) {
    m_busy = busy;
    platform::setButtonBusy(m_submit, busy);
    m_resend->setEnabled(!busy);
    m_retry->setEnabled(!busy);
}

// The flag, the echo mode and the eye icon change together here; the eye's handler passes the
// opposite of the flag.
void LoginPage::setPasswordHidden(bool hidden) {
    m_passwordHidden = hidden;
    detail::setHiddenText(m_password, hidden);
    detail::setEyeIcon(m_eye, hidden);
}

// Runs one attempt; callers check m_busy first, as this method does not.
QCoro::Task<> LoginPage::loginEmail() {
    // The page may be destroyed while the sign-in is running; the guarded pointer then turns null
    // and tells the code after the wait.
    QPointer<LoginPage> self(this);
    std::shared_ptr<core::AuthService> auth = m_auth;
    setBusy(true);
    // Both texts are read before the wait, so edits made meanwhile do not affect this attempt.
    const QString email = m_email->text();
    const QString password = m_password->text();
    auto signingIn = auth->signInEmail(email, password);
    // failureOf turns a failed task into a text, so a failure does not leave this coroutine as an
    // exception and setBusy(false) is still reached.
    const std::optional<QString> failure = co_await platform::failureOf(std::move(signingIn));
    // From here on members are used, which is allowed only while the page exists.
    if (!self) co_return;
    setBusy(false);
    if (failure) co_await showError(*failure);
}

// The message is taken by value because the coroutine's frame must keep it while the alert is
// open.
QCoro::Task<> LoginPage::showError(QString message) {
    const QString title =
        m_context.localizations()->text(QStringLiteral("Greška pri prijavi"), QStringLiteral("Login error"));
    const QString ok = QStringLiteral("OK");
    co_await platform::showAlert(this, title, message, ok);
}

QCoro::Task<> LoginPage::resendVerification() {
    if (m_busy) co_return;
    // The session is reached before the wait, and no member is touched after it, so this coroutine
    // needs no guard against the page being destroyed.
    core::OwnerSession *session = &m_context.session();
    // Neither the success nor a failure is shown: the notice above already says what to do.
    auto resending = session->resendVerification();
    const std::optional<QString> failure = co_await platform::failureOf(std::move(resending));
    if (failure) qWarning().noquote() << "Resending the verification e-mail failed:" << *failure;
}

}  // namespace auth
