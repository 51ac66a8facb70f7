#include "platform/ui/transient_ui.h"

#include "platform/ui/modal_overlay.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

namespace platform {

void closeTransientUi() {
    if (QWidget *focus = QApplication::focusWidget()) focus->clearFocus();
    // Each round closes the topmost one; the bound only guards against a window that refuses.
    for (int i = 0; i < 64; ++i) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
        if (popup == QApplication::activePopupWidget()) break;
    }
    ModalOverlay::dismissAll();
    for (int i = 0; i < 64; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
        else modal->close();
        if (modal == QApplication::activeModalWidget()) break;
    }
}

}  // namespace platform
