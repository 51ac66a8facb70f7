/*
 * Draws a switch and a spinning ring by hand in theme or palette colours, and lets a push button
 * wear the ring while work runs. The ring's timer follows its visibility, so a hidden ring costs
 * no repaints. A button's busy state and its saved label live in dynamic properties on the button
 * itself, which setButtonBusy() writes and isButtonBusy() reads.
 */
#include "platform/ui/controls.h"

#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace platform {

Switch::Switch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::paintEvent(QPaintEvent *) {
    const ThemeTokens &t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    const bool on = isChecked();
    QColor trackColor = on ? t.primary : t.surfaceContainerHighest;
    QColor border = on ? t.primary : t.outline;
    QColor thumb = on ? t.onPrimary : t.outline;
    if (!isEnabled()) {
        trackColor.setAlphaF(on ? 0.12f : 0.12f);
        border.setAlphaF(0.12f);
        thumb.setAlphaF(0.38f);
    }
    p.setPen(QPen(border, 2));
    p.setBrush(trackColor);
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);
    // At 52 by 32 the track is 50 by 30 from (1, 1): switched on, the thumb is 22 wide and centred
    // at x 36, off it is 14 wide and centred at 16, ten pixels either side of the middle.
    const qreal d = on ? track.height() - 8 : track.height() - 16;
    const qreal cx = on ? track.right() - 4 - d / 2 : track.left() + 8 + d / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
    if (hasFocus()) {
        p.setPen(QPen(t.focusBorder, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
}

CircularProgress::CircularProgress(int size, QWidget *parent) : QWidget(parent), m_size(size) {
    setObjectName(QStringLiteral("progress"));
    setFixedSize(size, size);
    m_timer = new QTimer(this);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 8 degrees each 16 ms makes a turn in 45 ticks, about 0.72 seconds.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void CircularProgress::setColor(const QColor &color) {
    m_color = color;
    update();
}

void CircularProgress::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, m_size / 10.0);
    QPen pen(m_color.isValid() ? m_color : palette().color(foregroundRole()), stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // drawArc() counts sixteenths of a degree, anticlockwise: the negated start turns the ring
    // clockwise, and the 270-degree span leaves a quarter open.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void CircularProgress::showEvent(QShowEvent *event) {
    m_timer->start();
    QWidget::showEvent(event);
}

void CircularProgress::hideEvent(QHideEvent *event) {
    m_timer->stop();
    QWidget::hideEvent(event);
}

void setButtonBusy(QPushButton *button, bool busy) {
    // A repeated busy call must stop here, or the emptied label would be saved over the real one.
    if (!button || busy == isButtonBusy(button)) return;
    if (busy) {
        button->setProperty("zdIdleText", button->text());
        button->setProperty("zdBusy", true);
        // Keep the button's size while its label is away.
        button->setMinimumSize(button->size().expandedTo(button->minimumSizeHint()));
        button->setText(QString());
        auto *ring = new CircularProgress(18, button);
        ring->setObjectName(QStringLiteral("buttonProgress"));
        // Read before the button is disabled, as the palette would then answer with its disabled
        // colours.
        ring->setColor(button->palette().color(QPalette::ButtonText));
        // Placed once by hand: a 120 by 36 button puts the 18-pixel ring at (51, 9).
        ring->move((button->width() - ring->width()) / 2, (button->height() - ring->height()) / 2);
        ring->show();
        button->setEnabled(false);
    } else {
        delete button->findChild<CircularProgress *>(QStringLiteral("buttonProgress"));
        button->setText(button->property("zdIdleText").toString());
        button->setProperty("zdBusy", false);
        button->setMinimumSize(0, 0);
        button->setEnabled(true);
    }
}

bool isButtonBusy(const QPushButton *button) { return button && button->property("zdBusy").toBool(); }

}  // namespace platform
