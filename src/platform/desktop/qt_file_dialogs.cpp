/*
 * Builds Qt file dialogs and turns their signals into awaitable results. Each public call
 * configures a dialog through makeDialog() and hands it to run(), which opens it and suspends
 * until a result arrives. The dialog deletes itself on closing, so it must not be touched after
 * run() has been awaited. Cancelling gives an empty list, or nullopt where one path is expected.
 */
#include "platform/desktop/qt_file_dialogs.h"

#include "platform/ui/completion.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>

namespace platform {

namespace {

// The user's own folder of that kind (Documents, Pictures), else the home folder: never the
// process's working folder, where a dialog without a folder would open.
QString startFolder(QStandardPaths::StandardLocation kind) {
    const QString folder = QStandardPaths::writableLocation(kind);
    // The system may name a folder that does not exist on disk, so the name alone is not enough.
    if (!folder.isEmpty() && QDir(folder).exists()) return folder;
    return QDir::homePath();
}

QFileDialog *makeDialog(QWidget *parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
                        const QString &filter, const QString &confirmLabel) {
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("fileDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    dialog->setNameFilter(filter);
    // Saving starts in Documents and opening in Pictures.
    dialog->setDirectory(startFolder(mode == QFileDialog::AcceptSave ? QStandardPaths::DocumentsLocation
                                                                     : QStandardPaths::PicturesLocation));
    if (!confirmLabel.isEmpty()) dialog->setLabelText(QFileDialog::Accept, confirmLabel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

// The chosen files of a dialog, once it closes; empty when cancelled.
QCoro::Task<QStringList> run(QFileDialog *dialog) {
    QPointer<Completion> done = Completion::create();
    // The selection is read while the dialog still exists; the guarded pointer covers a completion
    // that has already gone.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        if (done) done->finish(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    // A dialog destroyed together with its parent window may never emit finished; without this the
    // awaiting coroutine would get no answer. The dialog is being torn down here, so the lambda
    // does not capture it.
    QObject::connect(dialog, &QObject::destroyed, [done] {
        if (done) done->finish(QStringList());
    });
    dialog->open();
    const QVariant files = co_await awaitCompletion(done);
    co_return files.toStringList();
}

}  // namespace

QString QtFileDialogs::filterFor(const QString &label, const QStringList &extensions) {
    QStringList globs;
    for (const QString &ext : extensions) globs << QStringLiteral("*.") + ext;
    // Label "Images" with jpg and png gives "Images (*.jpg *.png)". Both arguments go in with one
    // arg() call, so a "%2" inside the label is not replaced.
    return QStringLiteral("%1 (%2)").arg(label, globs.join(u' '));
}

QCoro::Task<std::optional<QString>> QtFileDialogs::openImage(QWidget *parent, QString confirmLabel) {
    QFileDialog *d = makeDialog(parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                                filterFor(QStringLiteral("Images"), imageExtensions()), confirmLabel);
    const QStringList files = co_await run(d);
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<QStringList> QtFileDialogs::openImages(QWidget *parent, QString confirmLabel) {
    QFileDialog *d = makeDialog(parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles,
                                filterFor(QStringLiteral("Images"), imageExtensions()), confirmLabel);
    co_return co_await run(d);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveLocation(QWidget *parent, QString suggestedName,
                                                                QString typeLabel, QStringList extensions) {
    QFileDialog *d =
        makeDialog(parent, QFileDialog::AcceptSave, QFileDialog::AnyFile, filterFor(typeLabel, extensions), QString());
    // Comes after makeDialog() has set the directory, so a bare file name is placed in that
    // folder.
    d->selectFile(suggestedName);
    // Applies when the typed name has no suffix: with "pdf" first, "report" becomes "report.pdf".
    if (!extensions.isEmpty()) d->setDefaultSuffix(extensions.first());
    const QStringList files = co_await run(d);
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

namespace {
// Initialising this constant registers the factory as a side effect when the library or program is
// loaded.
const bool kRegistered = [] {
    FileDialogs::setDefaultFactory([] { return std::make_unique<QtFileDialogs>(); });
    return true;
}();
}  // namespace

}  // namespace platform
