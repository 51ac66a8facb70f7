/*
 * Lets the signed-in user delete the account behind a countdown, a check box and a confirmation
 * dialog. The gate holds the state the timer, the check box and the deletion share; it notifies
 * nobody, so each change to it is followed by refresh, which carries it over to the widgets. A
 * click on the delete button starts a coroutine that checks the user, asks, marks the gate busy,
 * waits for the deletion and reports the outcome. The page may be destroyed during a wait, so its
 * members are touched afterwards only once the guarded pointer has been tested.
 */
#include "features/home/account/delete_account_page.h"

#include "core/app_context.h"
#include "features/home/home_simple_ui.h"
#include "features/home/widgets/centred_column.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/url_launcher.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace home {

namespace {

// The children arrive without a parent; adding them to the layout makes them children of the box.
// The returned surface has no parent either until the caller puts it into a layout.
QWidget *card(const QList<QWidget *> &children, bool muted = false) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (QWidget *w : children) column->addWidget(w);
    return new HomeSurface(box, QMargins(14, 14, 14, 14), muted);
}

}  // namespace

DeleteAccountPage::DeleteAccountPage(core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("DeleteAccountPage"));
    const auto l10n = context.localizations();
    const HomeSimplePalette palette = HomeSimplePalette::of();
    // A plain child widget does not paint its own background, so the palette colour set below
    // would not show without this.
    setAutoFillBackground(true);
    QPalette p = this->palette();
    p.setColor(QPalette::Window, palette.background);
    setPalette(p);
    // The literals hold letters outside ASCII, hence the conversion from UTF-8. The lambda refers
    // to a local of the constructor, so it must not be captured by slots that run later.
    auto t = [&l10n](const char *bs, const char *en) {
        return l10n->text(QString::fromUtf8(bs), QString::fromUtf8(en));
    };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new platform::AppBar(t("Obriši nalog", "Delete account"));
    bar->setObjectName(QStringLiteral("deleteAccountAppBar"));
    // The bar keeps the callback, so it holds a guarded pointer rather than the bare page.
    QPointer<DeleteAccountPage> self(this);
    bar->addBackButton(
        [self] {
            // Going back is ignored while a deletion runs, just as refresh disables the cancel
            // button then; otherwise the user could leave before learning the outcome.
            if (self && !self->m_gate.busy()) platform::Navigator::popPageOf(self);
        },
        t("Nazad", "Back"));
    outer->addWidget(bar);
    const CentredColumn body = CentredColumn::make(900, 12);
    QVBoxLayout *column = body.column;
    outer->addWidget(body.scroll, 1);

    // Read once for the label, which shows "-" when there is no e-mail. The deletion reads the
    // user again when it starts.
    const QString email = userEmail();
    column->addWidget(card(
        {platform::tintLabel(platform::boldLabel(t("Obriši nalog", "Delete account")), palette.text, 16),
         platform::tintLabel(
             platform::plainLabel(
                 t("Brisanjem naloga trajno uklanjaš svoj pristup aplikaciji. Ova radnja se ne može vratiti.",
                   "Deleting your account permanently removes your access to the app. This action cannot be undone.")),
             palette.mutedText),
         platform::tintLabel(platform::plainLabel(t("Prijavljeni email", "Signed-in email") + QStringLiteral(": ") +
                                                      (email.isEmpty() ? QStringLiteral("-") : email),
                                                  QStringLiteral("deleteAccountEmail")),
                             palette.text)}));
    auto *warning = new QWidget;
    warning->setObjectName(QStringLiteral("deleteAccountWarning"));
    platform::setRole(warning, QStringLiteral("errorNotice"));
    auto *warningColumn = new QVBoxLayout(warning);
    warningColumn->setContentsMargins(14, 14, 14, 14);
    warningColumn->addWidget(platform::tintLabel(platform::boldLabel(t("Pažnja", "Warning")), palette.error));
    warningColumn->addWidget(
        platform::tintLabel(platform::plainLabel(t("Ova radnja je trajna i ne može se poništiti.",
                                                   "This action is permanent and cannot be undone.")),
                            palette.text));
    column->addWidget(warning);

    m_confirm = new QCheckBox(
        t("Potvrđujem da želim trajno obrisati nalog", "I confirm that I want to permanently delete this account"));
    m_confirm->setObjectName(QStringLiteral("deleteAccountConfirm"));
    // The box may be ticked during the countdown; the button still waits for zero.
    connect(m_confirm, &QCheckBox::toggled, this, [this](bool on) {
        m_gate.setConfirmed(on);
        refresh();
    });
    column->addWidget(
        card({m_confirm, platform::tintLabel(platform::plainLabel(t("Dugme će biti aktivno nakon isteka 10 sekundi.",
                                                                    "The button will be enabled after 10 seconds.")),
                                             palette.mutedText, 12)}));

    // Created without text because the label depends on the gate; the refresh at the end of the
    // constructor sets it.
    m_delete = new QPushButton(platform::materialIcon(QStringLiteral("delete_forever")), QString());
    m_delete->setObjectName(QStringLiteral("deleteAccountButton"));
    m_delete->setMinimumHeight(44);
    platform::setButtonVariant(m_delete, QStringLiteral("danger"));
    // A click handler cannot wait for a coroutine, so the task runs detached, with a text that
    // names it.
    connect(m_delete, &QPushButton::clicked, this,
            [this] { platform::startDetached(deleteAccount(), QStringLiteral("Deleting the account")); });
    column->addWidget(m_delete);
    m_cancel = new QPushButton(t("Odustani", "Cancel"));
    m_cancel->setObjectName(QStringLiteral("deleteAccountCancel"));
    platform::setButtonVariant(m_cancel, QStringLiteral("outlined"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { platform::Navigator::popPageOf(this); });
    column->addWidget(m_cancel);

    const QString support = AccountDeletion::supportEmail(context.settings());
    auto *mail = new QPushButton(platform::materialIcon(QStringLiteral("mail")), t("Pošalji email", "Send email"));
    mail->setObjectName(QStringLiteral("deleteAccountMail"));
    platform::setButtonVariant(mail, QStringLiteral("outlined"));
    connect(mail, &QPushButton::clicked, this, [this] { openSupportEmail(); });
    column->addWidget(
        card({platform::tintLabel(platform::boldLabel(t("Brisanje biznisa", "Delete business")), palette.text, 15),
              platform::tintLabel(platform::plainLabel(
                                      t("Ako želiš obrisati i biznis, pošalji email na ",
                                        "If you also want to delete the business, send an email to ") +
                                          support + t(" sa email adrese vlasnika.", " from the owner's email address."),
                                      QStringLiteral("deleteAccountBusinessText")),
                                  palette.mutedText),
              mail}));
    column->addStretch(1);

    // The first tick comes after a full second, so the button starts out showing 10.
    connect(m_timer, &QTimer::timeout, this, &DeleteAccountPage::tick);
    m_timer->start(1000);
    // Must come after all three widgets it touches have been created.
    refresh();
}

// Gives empty text when nobody is signed in. The address is returned as the account holds it,
// neither trimmed nor lower-cased.
QString DeleteAccountPage::userEmail() const {
    const auto user = m_context.auth().currentUser();
    return user ? user->email : QString();
}

void DeleteAccountPage::tick() {
    // The timer stops at zero, but the refresh still runs on that last tick: it is the one that
    // removes the count and can enable the button.
    if (m_gate.tick()) m_timer->stop();
    refresh();
}

// The single place where the gate's state reaches the widgets. The check box and cancel are locked
// only while busy, whereas the delete button needs all three conditions of canDelete.
void DeleteAccountPage::refresh() {
    const auto l10n = m_context.localizations();
    m_delete->setText(m_gate.buttonLabel(*l10n));
    m_delete->setEnabled(m_gate.canDelete());
    m_confirm->setEnabled(!m_gate.busy());
    m_cancel->setEnabled(!m_gate.busy());
}

QCoro::Task<> DeleteAccountPage::deleteAccount() {
    // Tests the gate itself rather than relying on the button having been disabled.
    if (!m_gate.canDelete()) co_return;
    QPointer<DeleteAccountPage> self(this);
    const auto l10n = m_context.localizations();
    // The user is read afresh, as the sign-in may have ended while the page was open.
    const auto user = m_context.auth().currentUser();
    if (!user) {
        platform::Snackbar::show(
            this, l10n->text(QStringLiteral("Nema prijavljenog korisnika."), QStringLiteral("No user is signed in.")));
        co_return;
    }
    // Trimmed and lower-cased like the ids of the owner documents; a different spelling would lead
    // to another record.
    const QString email = user->email.trimmed().toLower();
    // Without an e-mail there is no record path to read, so nothing is attempted.
    if (email.isEmpty()) {
        platform::Snackbar::show(this, l10n->text(QStringLiteral("Nalog nema validan email."),
                                                  QStringLiteral("The account does not have a valid email.")));
        co_return;
    }
    const QString title = l10n->text(QStringLiteral("Potvrda brisanja"), QStringLiteral("Delete confirmation"));
    const QString question = l10n->text(QStringLiteral("Da li si siguran da želiš trajno obrisati svoj nalog?"),
                                        QStringLiteral("Are you sure you want to permanently delete your account?"));
    const QString back = l10n->text(QStringLiteral("Nazad"), QStringLiteral("Back"));
    const QString confirm = l10n->text(QStringLiteral("Obriši"), QStringLiteral("Delete"));
    const bool yes = co_await platform::showConfirm(this, title, question, back, confirm, true);
    // The pointer is tested first: if the page went away while the dialog was open, nothing is
    // deleted, even after a yes.
    if (!self || !yes) co_return;
    // Set only after the confirmation, so declining leaves the gate as it was. From here the
    // button shows the progress text and cannot be pressed again.
    m_gate.setBusy(true);
    refresh();
    // Stays empty on success. The text is made inside the catch, while the exception is alive, but
    // shown only after the page is known to exist.
    QString failure;
    try {
        co_await AccountDeletion::deleteAccount(m_context.firestore(), m_context.auth(), email);
    } catch (const std::exception &e) {
        failure = AccountDeletion::failureText(e, *l10n);
    }
    // When the page is gone the outcome goes unreported; the deletion itself has already finished
    // or failed.
    if (!self) co_return;
    // Cleared on both outcomes. After a failure the count is still zero and the box still ticked,
    // so the user can try again without waiting.
    m_gate.setBusy(false);
    refresh();
    if (!failure.isEmpty()) {
        platform::Snackbar::show(this, failure);
        co_return;
    }
    // Shown before the loop below, which can take this page off the navigator. The loop ends when
    // maybePop reports that nothing more was popped.
    platform::Snackbar::show(this, l10n->text(QStringLiteral("Tvoj nalog je uspješno obrisan."),
                                              QStringLiteral("Your account has been deleted successfully.")));
    // Back to the first page; the sign-in state follows the account and leads to the login.
    if (platform::Navigator *navigator = platform::Navigator::of(this))
        while (navigator->maybePop()) {
        }
}

// The support address is read from the settings again at the click. A launch that fails is told to
// the user, as otherwise the button would seem to do nothing.
void DeleteAccountPage::openSupportEmail() {
    const auto l10n = m_context.localizations();
    const QUrl url = AccountDeletion::supportMail(AccountDeletion::supportEmail(m_context.settings()), userEmail());
    if (!platform::UrlLauncher::instance().launch(url))
        platform::Snackbar::show(this, l10n->text(QStringLiteral("Nije moguće otvoriti email aplikaciju."),
                                                  QStringLiteral("Unable to open the email app.")));
}

}  // namespace home
