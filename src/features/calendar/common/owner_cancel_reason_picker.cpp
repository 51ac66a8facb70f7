/*
 * Builds a modal list with one button per reason and suspends the caller until the dialog closes.
 * A clicked row closes the overlay it sits in and hands over its own text, while the "back" action
 * hands over an invalid QVariant. The type of that result decides between a reason and none.
 */
#include "features/calendar/common/owner_cancel_reason_picker.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

QStringList ownerCancellationReasons() {
    return {QStringLiteral("Dupla rezervacija"), QStringLiteral("Neplanirano"), QStringLiteral("Nedostupan radnik"),
            QStringLiteral("Drugo")};
}

QCoro::Task<std::optional<QString>> showOwnerCancellationReasonPicker(QWidget *context) {
    auto *rows = new QWidget;
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QStringList reasons = ownerCancellationReasons();
    for (int i = 0; i < reasons.size(); ++i) {
        auto *row = new QPushButton(platform::materialIcon(QStringLiteral("radio_button_unchecked")), reasons[i]);
        row->setObjectName(QStringLiteral("cancelReason_%1").arg(i));
        row->setProperty("zdVariant", QStringLiteral("menuRow"));
        row->setCursor(Qt::PointingHandCursor);
        row->setIconSize(QSize(22, 22));
        // The text is captured by value, so each row keeps its own reason after the loop has moved
        // on.
        QObject::connect(row, &QPushButton::clicked, row,
                         [row, reason = reasons[i]] { platform::ModalOverlay::closeOverlayOf(row, reason); });
        layout->addWidget(row);
    }

    auto *frame = new platform::DialogFrame(QStringLiteral("Zašto otkazujete rezervaciju?"), rows);
    frame->addAction(QStringLiteral("back"), QStringLiteral("Nazad"), QVariant());
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("ownerCancelReasonPicker");
    const QVariant chosen = co_await platform::showDialogFrame(context, frame, options);
    // The type is tested before the conversion because an invalid QVariant converts to an empty
    // string, which would reach the caller as a chosen reason.
    if (chosen.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return chosen.toString();
}

}  // namespace calendar
