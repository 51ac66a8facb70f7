/*
 * Cuts plain text into lines that fit a pixel width, and keeps a label's shown text in step with
 * its size and font. The label stores the full text and derives the shown one from it again on
 * each resize or font change, so widening it brings words back.
 */
#include "platform/ui/elided_label.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>

#include <algorithm>

namespace platform {

QString elideLines(const QString &text, const QFont &font, int width, int lines) {
    const QFontMetrics fm(font);
    QStringList out;
    QString rest = text.simplified();
    for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
        // The last permitted line takes all the remaining text and lets elidedText shorten it; a
        // rest that already fits passes through unchanged.
        if (i == lines - 1 || fm.horizontalAdvance(rest) <= width) {
            out << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Stops at one character, so every pass uses up some text even when the width is narrower
        // than a single letter.
        int cut = int(rest.size());
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > width) --cut;
        // The search includes position cut itself: for "hello world" with cut 5 it finds the space
        // at 5 and keeps "hello" whole. A word with no space before the cut is split at the cut.
        const qsizetype space = rest.lastIndexOf(u' ', cut);
        if (space > 0) cut = int(space);
        out << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    return out.join(u'\n');
}

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent), m_maxLines(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored lets a layout make the label narrower than its text; otherwise a long text would
    // widen the whole row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text) {
    m_fullText = text;
    elide();
    updateGeometry();
}

// As tall as the lines shown: a layout that shares out a fixed height never cuts the second one.
QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    const int lines = std::max(1, int(text().count(u'\n')) + 1);
    return QSize(fm.averageCharWidth() * 4, fm.lineSpacing() * lines);
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    const int lines = std::max(1, int(text().count(u'\n')) + 1);
    return QSize(fm.horizontalAdvance(m_fullText.simplified()), fm.lineSpacing() * lines);
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
        updateGeometry();
    }
}

void ElidedLabel::elide() {
    const int width = contentsRect().width();
    // Before the first layout there may be no width yet, so a very large one stands in until
    // resizeEvent cuts the text properly.
    const QString shown = elideLines(m_fullText, font(), width > 0 ? width : 10000, m_maxLines);
    // Setting the text only when it differs keeps a resize from asking for a new layout each time,
    // which could lead to another resize.
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
}

}  // namespace platform
