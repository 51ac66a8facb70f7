/*
 * Asks for one line of text in a modal dialog and returns it through a coroutine. The Save button
 * closes the overlay with the field's text behind a "=" mark; the code after the co_await strips
 * that mark and turns an answer without it into none.
 */
#include "features/settings/tables/ask_text_dialog.h"

#include "platform/ui/dialogs.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace settings::tables {

QCoro::Task<std::optional<QString>> askText(QWidget *context, QString title, QString hint, QString initial,
                                            bool english) {
    auto *field = new QLineEdit(initial);
    field->setObjectName(QStringLiteral("askTextField"));
    field->setPlaceholderText(hint);
    field->setMinimumWidth(320);
    auto *frame = new platform::DialogFrame(title, field);
    frame->addAction(QStringLiteral("cancel"), english ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"),
                     QVariant());
    QPushButton *save = frame->addButton(
        QStringLiteral("save"), english ? QStringLiteral("Save") : QString::fromUtf8("Sačuvaj"),
        [field] { platform::ModalOverlay::closeOverlayOf(field, QVariant(QStringLiteral("=") + field->text())); },
        platform::DialogFrame::Look::Filled);
    // Enter clicks the button, so both ways of confirming run the one lambda that adds the mark.
    QObject::connect(field, &QLineEdit::returnPressed, save, &QPushButton::click);
    field->setFocus();
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("askTextDialog");
    const QVariant answer = co_await platform::showDialogFrame(context, frame, options);
    // The answer carries a mark, so that an empty text still tells "Save" from a dismissal.
    const QString text = answer.toString();
    // An empty field gives "=" and so an empty text; a typed "=5" arrives as "==5" and comes back
    // whole.
    if (!answer.isValid() || !text.startsWith(QLatin1Char('='))) co_return std::nullopt;
    co_return text.mid(1);
}

}  // namespace settings::tables
