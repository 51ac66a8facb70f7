/*
 * Paints the button's face by hand and switches it between icon and progress ring. setBusy() sets
 * the one flag that painting and hit testing both read.
 */
#include "features/calendar/day/timeline/ghost_icon_button.h"

#include "platform/ui/controls.h"
#include "platform/ui/icon_font.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>

namespace calendar::detail {

GhostIconButton::GhostIconButton(const QString &icon, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_progress(new platform::CircularProgress(18, this)) {
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Centres the 18 px ring in the fixed 42 px square, at (12, 12).
    m_progress->move((width() - 18) / 2, (height() - 18) / 2);
    m_progress->hide();
}

void GhostIconButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    // A press still held when the work starts would otherwise leave the darker pressed fill under
    // the ring.
    if (busy) setDown(false);
    // The colour is read at each switch, so the ring follows a theme changed since.
    m_progress->setColor(platform::ThemeTokens::current().primary);
    m_progress->setVisible(busy);
    update();
}

bool GhostIconButton::hitButton(const QPoint &pos) const { return !m_busy && QAbstractButton::hitButton(pos); }

void GhostIconButton::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = t.surfaceVariant;
    if (isDown()) fill = fill.darker(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), t.panelRadius, t.panelRadius);
    if (!m_busy) platform::IconFont::paint(p, QRectF(rect()), m_icon, 20, t.onSurfaceVariant);
}

}  // namespace calendar::detail
