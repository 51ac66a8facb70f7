/*
 * Lets the owner write or edit the reply to one review and sends it. The constructor builds the
 * form from the review, whose hasReply flag selects the wording for a new or an existing reply.
 * The send button starts submit() as a detached task, which locks the buttons, awaits the
 * repository and then either closes the overlay with true or unlocks the form and shows the
 * failure. Cancelling closes it with false, so the opener can tell the two apart.
 */
#include "features/home/reviews/owner_reply_sheet.h"

#include "core/app_context.h"
#include "features/home/home_simple_ui.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace home {

// Store and review are moved into the members, so the body has to read m_store and m_review; the
// parameters are already emptied.
OwnerReplySheet::OwnerReplySheet(core::AppContext &context, core::StoreContext store, OwnerReviewItem review,
                                 QWidget *parent)
    : QWidget(parent), m_context(context), m_store(std::move(store)), m_review(std::move(review)) {
    setObjectName(QStringLiteral("OwnerReplySheet"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *title = platform::boldLabel(
        m_review.hasReply ? QStringLiteral("Uredi odgovor") : QStringLiteral("Odgovori na recenziju"),
        QStringLiteral("replySheetTitle"));
    platform::setRole(title, QStringLiteral("sheetTitleSize"));
    column->addWidget(title);
    QLabel *line = platform::plainLabel(QStringLiteral("Odgovor će biti prikazan klijentima pod imenom ") +
                                            m_store.effectiveDisplayName() + QLatin1Char('.'),
                                        QStringLiteral("replySheetNote"));
    platform::setRole(line, QStringLiteral("sheetMuted"));
    column->addWidget(line);
    m_text = new QPlainTextEdit(m_review.replyText.trimmed());
    m_text->setObjectName(QStringLiteral("replySheetText"));
    homeInputDecoration(QString(), QStringLiteral("Napiši odgovor na recenziju...")).applyTo(m_text);
    const int lineHeight = m_text->fontMetrics().lineSpacing();
    // Sized in text lines plus a fixed 24 pixels: with a line spacing of 16 the field is between
    // 104 and 152 pixels high, and longer replies scroll.
    m_text->setMinimumHeight(lineHeight * 5 + 24);
    m_text->setMaximumHeight(lineHeight * 8 + 24);
    column->addWidget(m_text);
    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Odustani"));
    m_cancel->setObjectName(QStringLiteral("replySheetCancel"));
    platform::setButtonVariant(m_cancel, QStringLiteral("outlined"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this, false); });
    m_send = new QPushButton(m_review.hasReply ? QStringLiteral("Sačuvaj izmjene") : QStringLiteral("Objavi odgovor"));
    m_send->setObjectName(QStringLiteral("replySheetSend"));
    connect(m_send, &QPushButton::clicked, this,
            [this] { platform::startDetached(submit(), QStringLiteral("Sending a review reply")); });
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_send, 1);
    column->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new HomeSheetFrame(body));
}

// Cancel is locked too, so the form's own buttons cannot close the sheet while a reply is on its
// way.
void OwnerReplySheet::setSubmitting(bool on) {
    m_submitting = on;
    m_cancel->setEnabled(!on);
    platform::setButtonBusy(m_send, on);
}

QCoro::Task<> OwnerReplySheet::submit() {
    const QString text = m_text->toPlainText().trimmed();
    // A reply of nothing but spaces counts as empty and is ignored without a message. The flag
    // stops a second submission while the first is still awaited.
    if (text.isEmpty() || m_submitting) co_return;
    // The sheet can be destroyed during the wait, so the code after it must check this pointer
    // before touching a member.
    QPointer<OwnerReplySheet> self(this);
    setSubmitting(true);
    QString failure;
    try {
        co_await OwnerReviewsRepository::submitReply(m_store, m_review, text);
    } catch (const std::exception &e) {
        // Just the text is kept here; showing it needs the sheet, whose existence is checked
        // below.
        failure = OwnerReviewsRepository::replyFailureText(e);
    }
    if (!self) co_return;
    if (failure.isEmpty()) {
        platform::ModalOverlay::closeOverlayOf(this, true);  // stays "submitting": the sheet is gone
        co_return;
    }
    // After a failure the sheet stays open with the typed text intact, and the unlocked button
    // allows another try.
    setSubmitting(false);
    platform::Snackbar::show(this, failure);
}

}  // namespace home
