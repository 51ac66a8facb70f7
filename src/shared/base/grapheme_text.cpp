/*
 * Walks a text with Qt's grapheme boundary finder to count or cut user-visible characters, so an
 * "e" followed by a combining accent counts as one.
 */
#include "shared/base/grapheme_text.h"

#include <QtCore/QTextBoundaryFinder>

namespace base {

int GraphemeText::count(const QString &text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() > 0) ++n;
    return n;
}

QString GraphemeText::left(const QString &text, int max) {
    if (max <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    qsizetype at = 0;
    while (n < max) {
        const qsizetype next = finder.toNextBoundary();
        // Asking for 3 characters of "ab" runs out of boundaries here.
        if (next < 0) return text;
        at = next;
        ++n;
    }
    return text.left(at);
}

}  // namespace base
