/*
 * Draws a flat button by hand, an icon and a bold label on a rounded fill, while clicks and the
 * pressed state come from QAbstractButton.
 */
#include "features/calendar/day/timeline/small_pill_button.h"

#include "platform/ui/icon_font.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>

namespace calendar::detail {

namespace {
constexpr int kPillPadding = 12;
constexpr int kIcon = 16;
constexpr int kGap = 6;
}  // namespace

SmallPillButton::SmallPillButton(const QString &label, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
}

// Adds up the same paddings that paintEvent places the icon and label by, 46 pixels plus the
// label's width, so a change to one needs the other. The height is at least 32.
QSize SmallPillButton::sizeHint() const {
    return QSize(kPillPadding + kIcon + kGap + fontMetrics().horizontalAdvance(text()) + kPillPadding,
                 std::max(32, fontMetrics().height() + 14));
}

void SmallPillButton::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = t.surfaceVariant;
    if (isDown()) fill = fill.darker(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QRectF r(rect());
    // A radius of half the height makes both ends half circles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QRectF icon(kPillPadding, (r.height() - kIcon) / 2, kIcon, kIcon);
    platform::IconFont::paint(p, icon, m_icon, kIcon, t.primary);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(t.onSurface);
    p.drawText(QRectF(icon.right() + kGap, 0, r.width() - icon.right() - kGap - kPillPadding, r.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace calendar::detail
