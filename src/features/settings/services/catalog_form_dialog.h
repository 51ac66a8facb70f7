#pragma once

// The frame of the equipment and inventory item dialogs: "Odustani" and "Sačuvaj", where
// "Sačuvaj" closes the dialog only while the form holds a complete result (a form that is not
// complete stays open with what was typed).

#include "platform/ui/dialogs.h"
#include "platform/ui/modal_overlay.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace settings::detail {

template <typename Form>
using CatalogFormResult = typename decltype(std::declval<const Form &>().result())::value_type;

template <typename Form>
QCoro::Task<std::optional<CatalogFormResult<Form>>> showCatalogFormDialog(QWidget *context, Form *form, QString title,
                                                                          QString overlayName, int width) {
    using Result = CatalogFormResult<Form>;
    auto *frame = new platform::DialogFrame(title, form);
    auto result = std::make_shared<std::optional<Result>>();
    const QPointer<Form> guard(form);
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), QVariant());
    frame->addButton(
        QStringLiteral("save"), QString::fromUtf8("Sačuvaj"),
        [guard, result] {
            if (!guard) return;
            *result = guard->result();
            if (*result) platform::ModalOverlay::closeOverlayOf(guard, true);
        },
        platform::DialogFrame::Look::Filled);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = overlayName;
    options.width = width;
    auto shown = platform::showDialogFrame(context, frame, options);
    const QVariant closed = co_await std::move(shown);
    if (!closed.toBool()) co_return std::nullopt;
    co_return std::optional<Result>(*result);
}

}  // namespace settings::detail
