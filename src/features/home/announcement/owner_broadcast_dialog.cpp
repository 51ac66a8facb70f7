/*
 * Shows a text field with a live character counter and sends the trimmed message to the clients of
 * one business. Edits run through reformat(), which rewrites the field in place, and the send
 * button starts send() as a detached coroutine. Two flags guard this: m_formatting stops a rewrite
 * from triggering another, m_sending stops a second send. The dialog may be gone before the call
 * is answered, so send() first copies what it needs, later reaches the dialog through a QPointer,
 * and reports the outcome on the home page.
 */
#include "features/home/announcement/owner_broadcast_dialog.h"

#include "core/app_context.h"
#include "features/home/announcement/owner_broadcast_service.h"
#include "features/home/announcement/sentence_case_formatter.h"
#include "features/home/home_simple_ui.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotimer.h>

namespace home {

OwnerBroadcastDialog::OwnerBroadcastDialog(core::AppContext &context, core::StoreContext store, QWidget *homePage,
                                           QWidget *parent)
    : QWidget(parent), m_context(context), m_store(std::move(store)), m_homePage(homePage) {
    setObjectName(QStringLiteral("OwnerBroadcastDialog"));
    const auto l10n = context.localizations();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *title =
        platform::boldLabel(l10n->text(QStringLiteral("Obavijest za klijente"), QStringLiteral("Client announcement")),
                            QStringLiteral("announcementTitle"));
    platform::setRole(title, QStringLiteral("headlineText"));
    column->addWidget(title);
    QLabel *intro =
        platform::plainLabel(l10n->text(QStringLiteral("Pošalji kratku obavijest svim klijentima svog biznisa."),
                                        QStringLiteral("Send a short announcement to all clients of your business.")));
    platform::setRole(intro, QStringLiteral("sheetMuted"));
    column->addWidget(intro);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("announcementText"));
    homeInputDecoration(QString(), l10n->text(QStringLiteral("Unesi poruku za klijente..."),
                                              QStringLiteral("Enter a message for clients...")))
        .applyTo(m_text);
    const int line = m_text->fontMetrics().lineSpacing();
    // Room for five to nine lines of text plus 24 pixels: with a line spacing of 16 the field is
    // between 104 and 168 pixels high, and longer messages scroll.
    m_text->setMinimumHeight(line * 5 + 24);
    m_text->setMaximumHeight(line * 9 + 24);
    m_text->setMinimumWidth(420);
    // reformat() writes to m_counter, which is created further down, so the field must not be
    // given any text between here and there.
    connect(m_text, &QPlainTextEdit::textChanged, this, &OwnerBroadcastDialog::reformat);
    column->addWidget(m_text);
    m_counter = platform::plainLabel(AnnouncementText::counter(QString()), QStringLiteral("announcementCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    platform::setRole(m_counter, QStringLiteral("sheetMutedSmall"));
    column->addWidget(m_counter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(l10n->text(QStringLiteral("Otkaži"), QStringLiteral("Cancel")));
    m_cancel->setObjectName(QStringLiteral("announcementCancel"));
    platform::setButtonVariant(m_cancel, QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    m_send = new QPushButton(l10n->text(QStringLiteral("Pošalji"), QStringLiteral("Send")));
    m_send->setObjectName(QStringLiteral("announcementSend"));
    connect(m_send, &QPushButton::clicked, this,
            [this] { platform::startDetached(send(), QStringLiteral("Sending an announcement")); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    column->addLayout(buttons);
}

void OwnerBroadcastDialog::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Without a given home page the window stands in for it. It is looked up on showing because a
    // dialog constructed without a parent is not inside a window yet.
    if (!m_homePage) m_homePage = platform::ModalOverlay::rootWindowOf(this);
    m_text->setFocus();
}

// Every edit: each sentence's first letter in upper case, and no more than 500 characters.
void OwnerBroadcastDialog::reformat() {
    // setPlainText() below emits textChanged again and lands here while the caret is not yet
    // restored; the flag ends that nested call at once.
    if (m_formatting) return;
    const QString typed = m_text->toPlainText();
    // Cut first, then capitalise: format() puts out one unit for each unit it reads, so it cannot
    // lengthen the limited text.
    const QString limited = AnnouncementText::limited(typed);
    const SentenceCaseFormatter::Value value = SentenceCaseFormatter::format(limited, m_text->textCursor().position());
    // Written back only on a difference, since setPlainText() clears the undo history and moves
    // the caret. Typing "a" into an empty field gives "A" with the caret put back at 1; typing "b"
    // after it changes nothing here.
    if (value.text != typed) {
        m_formatting = true;
        m_text->setPlainText(value.text);
        QTextCursor cursor = m_text->textCursor();
        cursor.setPosition(value.caret);
        m_text->setTextCursor(cursor);
        m_formatting = false;
    }
    m_counter->setText(AnnouncementText::counter(value.text));
}

// Locks the field and the cancel button while a message is on its way; send() lifts the lock again
// after a failure, so that the text can be sent once more.
void OwnerBroadcastDialog::setSending(bool on) {
    m_sending = on;
    m_text->setEnabled(!on);
    m_cancel->setEnabled(!on);
    platform::setButtonBusy(m_send, on);
}

QCoro::Task<> OwnerBroadcastDialog::send() {
    const QString message = m_text->toPlainText().trimmed();
    if (message.isEmpty() || m_sending) co_return;
    // From the first co_await on, `this` may be destroyed. The code after it uses only `self`,
    // `home` and the other locals, and must stay that way.
    QPointer<OwnerBroadcastDialog> self(this);
    // What the dialog needs after the call, kept here: the dialog may be closed meanwhile.
    const QPointer<QWidget> home = m_homePage;
    const auto l10n = m_context.localizations();
    const QString businessPath = m_store.businessPath;
    setSending(true);
    bool ok = true;
    try {
        // The service is a local of the coroutine, so it lives until the awaited call is over.
        const OwnerBroadcastService service;
        co_await service.sendBusinessAnnouncement(businessPath, message);
    } catch (const std::exception &) {
        ok = false;
    }
    // With the home page gone there is nowhere left to show the outcome.
    if (!home) co_return;
    if (!ok) {
        if (self) self->setSending(false);
        platform::Snackbar::show(home, l10n->text(QStringLiteral("Došlo je do greške. Pokušaj ponovo."),
                                                  QStringLiteral("Something went wrong. Please try again.")));
        co_return;
    }
    if (self) platform::ModalOverlay::closeOverlayOf(self);
    const std::chrono::milliseconds pause(100);
    co_await QCoro::sleepFor(pause);
    // Checked a second time because the home page can also disappear during the pause.
    if (!home) co_return;
    platform::Snackbar::show(home, l10n->text(QStringLiteral("Obavještenje je uspješno poslano."),
                                              QStringLiteral("Announcement sent successfully.")));
}

QCoro::Task<> openAnnouncementDialog(core::AppContext &context, QWidget *homePage, core::StoreContext store) {
    // `store` is a by-value parameter, so it can be moved into the dialog; `context` is kept there
    // as a reference and has to outlive it.
    auto *dialog = new OwnerBroadcastDialog(context, std::move(store), homePage);
    const platform::ModalOptions options = platform::ModalOptions::dialog();
    co_await platform::showModalDialog(homePage, dialog, options);
}

}  // namespace home
