#pragma once

#include "platform/desktop/file_dialogs.h"

class QFileDialog;

namespace platform {

// The file dialogs over QFileDialog, modal to their window and not blocking the event loop.
// Qt's own dialog rather than the system's: it carries the confirm button's text and the
// application's look on every platform.
class QtFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> openImage(QWidget *parent, QString confirmLabel) override;
    QCoro::Task<QStringList> openImages(QWidget *parent, QString confirmLabel) override;
    QCoro::Task<std::optional<QString>> saveLocation(QWidget *parent, QString suggestedName, QString typeLabel,
                                                     QStringList extensions) override;

    // The filter text of one type group: "Images (*.jpg *.jpeg ...)".
    static QString filterFor(const QString &label, const QStringList &extensions);
};

}  // namespace platform
