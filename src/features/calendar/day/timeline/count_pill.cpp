/*
 * Draws a label's text centred in an outlined pill, replacing QLabel's own painting and size.
 */
#include "features/calendar/day/timeline/count_pill.h"

#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>

namespace calendar::detail {

CountPill::CountPill(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPixelSize(platform::ThemeTokens::current().smallPixelSize);
    setFont(f);
}

QSize CountPill::sizeHint() const {
    // A font height of 14 gives 22 and is raised to 26; one of 20 gives 28.
    return QSize(fontMetrics().horizontalAdvance(text()) + 20, std::max(26, fontMetrics().height() + 8));
}

void CountPill::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline within the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(t.onSurfaceVariant);
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace calendar::detail
