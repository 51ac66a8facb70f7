/*
 * Reads and writes the clipboard's text; without a clipboard, writing does nothing and reading
 * gives an empty string.
 */
#include "platform/desktop/clipboard.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace platform {

void Clipboard::setText(const QString &text) {
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(text);
}

QString Clipboard::text() {
    QClipboard *c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

}  // namespace platform
