#pragma once

#include "platform/ui/modal_overlay.h"

#include <QtCore/QVariant>
#include <QtWidgets/QFrame>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace platform {

// The body of a dialog: a title, the content, and a row of action buttons at the bottom right.
// An action closes the dialog it is shown in with its value (or runs its own handler, which then
// decides whether to close).
class DialogFrame : public QFrame {
    Q_OBJECT
public:
    enum class Look { Text, Filled, Danger };

    explicit DialogFrame(const QString &title = {}, QWidget *content = nullptr, QWidget *parent = nullptr);

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    QLabel *titleLabel() const { return m_title; }

    // A button that closes the dialog with `value`; named "dialogAction_<key>".
    QPushButton *addAction(const QString &key, const QString &label, const QVariant &value, Look look = Look::Text);
    // A button that runs `onPressed` and leaves the dialog open.
    QPushButton *addButton(const QString &key, const QString &label, std::function<void()> onPressed,
                           Look look = Look::Text);
    QPushButton *action(const QString &key) const;

private:
    QLabel *m_title;
    QVBoxLayout *m_body;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_actions;
};

// A message with the one button `okLabel`; completes when it is closed in any way.
QCoro::Task<void> showAlert(QWidget *context, QString title, QString text, QString okLabel = QStringLiteral("OK"));
// A question with two answers: true only for the confirm button; the cancel button and every
// other way of closing answer false. `danger` shows the confirm button in the error colour.
QCoro::Task<bool> showConfirm(QWidget *context, QString title, QString text, QString cancelLabel, QString confirmLabel,
                              bool danger = false);
// Opens a DialogFrame as a dialog; the value of the action that closed it, empty otherwise.
QCoro::Task<QVariant> showDialogFrame(QWidget *context, DialogFrame *frame,
                                      ModalOptions options = ModalOptions::dialog());

}  // namespace platform
