#pragma once

// Plain text cut to a number of lines with an ellipsis.

#include <QtCore/QString>
#include <QtWidgets/QLabel>

class QFont;

namespace platform {

// `text` (runs of blanks made one) broken at words into at most `lines` lines of `width` pixels
// in `font`, the last one cut with an ellipsis.
QString elideLines(const QString &text, const QFont &font, int width, int lines);

// A plain-text label of at most `maxLines` lines, cut to its width with an ellipsis whenever it
// is resized: text() is the shown form, fullText() what was set.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, int maxLines = 1, QWidget *parent = nullptr);

    QString fullText() const { return m_fullText; }
    void setFullText(const QString &text);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A style sheet's font arrives after construction: the lines are cut again in it.
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
    int m_maxLines;
};

}  // namespace platform
