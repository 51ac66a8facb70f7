#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

// The platform's file dialogs. Each returns once the user has chosen; a cancelled dialog gives
// nothing (no error). The image pickers offer one type group, "Images", with the extensions
// jpg, jpeg, png, webp and bmp.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    static QStringList imageExtensions();

    // One image file; `confirmLabel` is the text of the dialog's confirm button.
    virtual QCoro::Task<std::optional<QString>> openImage(QWidget *parent, QString confirmLabel) = 0;
    // Several image files; empty when cancelled.
    virtual QCoro::Task<QStringList> openImages(QWidget *parent, QString confirmLabel) = 0;
    // Where to save a file: `suggestedName` is proposed, one type (`typeLabel`, `extensions`)
    // is accepted. The chosen path as the dialog returns it.
    virtual QCoro::Task<std::optional<QString>> saveLocation(QWidget *parent, QString suggestedName, QString typeLabel,
                                                             QStringList extensions) = 0;

    // One per process, as the system's dialogs are (the screen library provides the real ones;
    // tests set their own).
    static FileDialogs &instance();
    static void setInstance(std::unique_ptr<FileDialogs> dialogs);
    static void setDefaultFactory(std::function<std::unique_ptr<FileDialogs>()> factory);
};

}  // namespace platform
