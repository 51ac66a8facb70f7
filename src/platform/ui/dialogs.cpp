/*
 * Builds the common dialog body and the coroutines that show one and wait for its answer. An
 * action button's click passes its value to ModalOverlay::closeOverlayOf, and the awaited
 * showModalDialog then yields that value to the caller. showAlert drops it, showConfirm reduces it
 * to a bool, and showDialogFrame returns it unchanged. Buttons have to be added before the
 * co_await, since the coroutine goes on only once the dialog is closed.
 */
#include "platform/ui/dialogs.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace platform {

DialogFrame::DialogFrame(const QString &title, QWidget *content, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("dialogFrame"));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(16);
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setProperty("zdRole", QStringLiteral("title"));
    m_title->setWordWrap(true);
    // An empty title is hidden rather than left out: it takes no room, yet still holds index 0 of
    // the body, which setContent counts on.
    m_title->setVisible(!title.isEmpty());
    m_body->addWidget(m_title);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    // The stretch comes first, so the buttons added after it sit at the right, in the order of the
    // calls.
    m_actions->addStretch(1);
    m_body->addLayout(m_actions);
    if (content) setContent(content);
}

// Replaces the content; null leaves only the title and the buttons. deleteLater keeps the old
// widget alive until the event loop runs again, so a handler inside it can make this call.
void DialogFrame::setContent(QWidget *content) {
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    // Index 1 lies between the title and the button row; the stretch of 1 gives the content the
    // spare height.
    if (content) m_body->insertWidget(1, content, 1);
}

QPushButton *DialogFrame::addButton(const QString &key, const QString &label, std::function<void()> onPressed,
                                    Look look) {
    auto *button = new QPushButton(label);
    button->setObjectName(QStringLiteral("dialogAction_") + key);
    button->setCursor(Qt::PointingHandCursor);
    // Look::Filled sets no property, because a button without a variant is drawn filled.
    if (look == Look::Text) button->setProperty("zdVariant", QStringLiteral("text"));
    if (look == Look::Danger) button->setProperty("zdVariant", QStringLiteral("dangerText"));
    // With the frame as context object the connection ends when the frame is destroyed, so a
    // handler that captured the frame, as in addAction, doesn't outlive it.
    connect(button, &QPushButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn) fn();
    });
    m_actions->addWidget(button);
    return button;
}

QPushButton *DialogFrame::addAction(const QString &key, const QString &label, const QVariant &value, Look look) {
    return addButton(
        key, label, [this, value] { ModalOverlay::closeOverlayOf(this, value); }, look);
}

QPushButton *DialogFrame::action(const QString &key) const {
    return findChild<QPushButton *>(QStringLiteral("dialogAction_") + key);
}

namespace {
QLabel *messageLabel(const QString &text) {
    auto *label = new QLabel(text);
    // Questions often quote a name from a document: shown as typed, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setProperty("zdRole", QStringLiteral("subtitle"));
    return label;
}
}  // namespace

QCoro::Task<QVariant> showDialogFrame(QWidget *context, DialogFrame *frame, ModalOptions options) {
    return showModalDialog(context, frame, options);
}

QCoro::Task<void> showAlert(QWidget *context, QString title, QString text, QString okLabel) {
    auto *frame = new DialogFrame(title, messageLabel(text));
    frame->addAction(QStringLiteral("ok"), okLabel, true);
    ModalOptions options = ModalOptions::dialog();
    options.objectName = QStringLiteral("alertDialog");
    co_await showModalDialog(context, frame, options);
}

QCoro::Task<bool> showConfirm(QWidget *context, QString title, QString text, QString cancelLabel, QString confirmLabel,
                              bool danger) {
    auto *frame = new DialogFrame(title, messageLabel(text));
    frame->addAction(QStringLiteral("cancel"), cancelLabel, false);
    frame->addAction(QStringLiteral("confirm"), confirmLabel, true,
                     danger ? DialogFrame::Look::Danger : DialogFrame::Look::Text);
    ModalOptions options = ModalOptions::dialog();
    options.objectName = QStringLiteral("confirmDialog");
    const QVariant answer = co_await showModalDialog(context, frame, options);
    // Closing without an action gives an invalid QVariant, and cancel a valid one holding false;
    // both end as false.
    co_return answer.isValid() && answer.toBool();
}

}  // namespace platform
