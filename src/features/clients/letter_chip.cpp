/*
 * Paints a letter button whose look runs on one number, m_highlight, from 0 for unselected to 1
 * for selected. setSelected() stores the state and moves that number, by animation when the chip
 * is visible, and paintEvent() mixes the border, fill and text colours from it. A click alone
 * doesn't change the state; the owner must call setSelected().
 */
#include "features/clients/letter_chip.h"

#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace clients::detail {

namespace {

QColor mix(const QColor &from, const QColor &to, double t) {
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(lerp(from.redF(), to.redF())), float(lerp(from.greenF(), to.greenF())),
                            float(lerp(from.blueF(), to.blueF())), float(lerp(from.alphaF(), to.alphaF())));
}

}  // namespace

LetterChip::LetterChip(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // A mouse click doesn't take the focus, so the search field keeps it while a letter is
    // clicked.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_highlight = v.toDouble();
        update();
    });
}

void LetterChip::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    const double target = selected ? 1.0 : 0.0;
    m_animation.stop();
    if (!isVisible()) {
        m_highlight = target;
        update();
        return;
    }
    // From wherever the fill is now, so a quick second change does not jump.
    m_animation.setStartValue(m_highlight);
    m_animation.setEndValue(target);
    // The time shrinks with the distance left: turned back at a highlight of 0.25, the way to 0
    // takes a quarter of kAnimationMs.
    m_animation.setDuration(int(kAnimationMs * std::abs(target - m_highlight)));
    m_animation.start();
}

QSize LetterChip::sizeHint() const {
    const QFontMetrics fm(font());
    // A text 8 wide in a font 14 high gets the minimum, 30 by 26; one 60 wide and 20 high gets 82
    // by 30.
    return {std::max(30, fm.horizontalAdvance(text()) + 22), std::max(26, fm.height() + 10)};
}

void LetterChip::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(12.0, r.height() / 2);
    // Primary with no opacity, rather than transparent black, so the mix changes only the opacity
    // and doesn't pass through darker shades.
    QColor clear = t.primary;
    clear.setAlpha(0);
    p.setPen(QPen(mix(t.divider, t.primary, m_highlight), 1));
    p.setBrush(mix(clear, t.primary, m_highlight));
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(t.focusBorder, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    p.setPen(mix(t.onSurface, t.onPrimary, m_highlight));
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace clients::detail
