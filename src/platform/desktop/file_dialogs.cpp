#include "platform/desktop/file_dialogs.h"

#include <QtCore/QDebug>

namespace platform {

namespace {

// Until the screen library is there (logic-only programs): every dialog is as if cancelled.
class NoFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> openImage(QWidget *, QString) override {
        qWarning("File dialogs are not available in this program");
        co_return std::nullopt;
    }
    QCoro::Task<QStringList> openImages(QWidget *, QString) override { co_return QStringList(); }
    QCoro::Task<std::optional<QString>> saveLocation(QWidget *, QString, QString, QStringList) override {
        co_return std::nullopt;
    }
};

std::unique_ptr<FileDialogs> &slot() {
    static std::unique_ptr<FileDialogs> dialogs;
    return dialogs;
}
std::function<std::unique_ptr<FileDialogs>()> &factory() {
    static std::function<std::unique_ptr<FileDialogs>()> f;
    return f;
}

}  // namespace

QStringList FileDialogs::imageExtensions() {
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
            QStringLiteral("bmp")};
}

FileDialogs &FileDialogs::instance() {
    // The choice is made once: a factory has to be registered before the first call to be used,
    // and it must not return null.
    if (!slot()) slot() = factory() ? factory()() : std::make_unique<NoFileDialogs>();
    return *slot();
}

// This destroys the previous object, so earlier references from instance() become invalid. Passing
// null makes the next instance() call create a new one.
void FileDialogs::setInstance(std::unique_ptr<FileDialogs> dialogs) { slot() = std::move(dialogs); }

void FileDialogs::setDefaultFactory(std::function<std::unique_ptr<FileDialogs>()> f) { factory() = std::move(f); }

}  // namespace platform
