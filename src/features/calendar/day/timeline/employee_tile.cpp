/*
 * Paints an employee's row and animates its round mark. The choice changes only through
 * setSelected, so a click by itself reaches the owner as the button's signal and leaves the tile
 * as it was. setSelected switches the border and background at once, while m_mark runs towards 0
 * or 1 and each step repaints the mark from it.
 */
#include "features/calendar/day/timeline/employee_tile.h"

#include "core/utils/person_name_script.h"
#include "platform/ui/icon_font.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

namespace calendar::detail {

namespace {
constexpr int kMarkMs = 180;
constexpr double kPadding = 10;
constexpr double kBarWidth = 14;
constexpr double kBarHeight = 48;
constexpr double kMark = 28;
}  // namespace

// The mark starts at its end value, so a tile created as chosen shows the tick without a turn.
EmployeeTile::EmployeeTile(const EmployeeMini &employee, const QString &localeTag, bool selected, QWidget *parent)
    : QAbstractButton(parent),
      m_id(employee.id),
      m_name(core::formatPersonNameForLocaleTag(employee.displayName, localeTag)),
      m_color(QColor::fromRgba(quint32(employee.color))),
      m_selected(selected),
      m_mark(selected ? 1 : 0) {
    setObjectName(QStringLiteral("employeeTile_") + employee.id);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EmployeeTile::sizeHint() const { return QSize(240, int(kBarHeight + 2 * kPadding)); }

bool EmployeeTile::isMarkAnimating() const {
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void EmployeeTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    // A turn under way goes on from where it is to the new end.
    if (m_animation) m_animation->stop();
    auto *animation = new QVariantAnimation(this);
    // Starting from the current m_mark avoids a jump: a turn reversed at 0.7 runs from 0.7 back to
    // 0.
    animation->setStartValue(m_mark);
    animation->setEndValue(selected ? 1.0 : 0.0);
    animation->setDuration(kMarkMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_mark = v.toDouble();
        update();
    });
    m_animation = animation;
    // The animation deletes itself when it ends or is stopped; m_animation is a QPointer and
    // becomes null then, so later calls do not touch a deleted object.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void EmployeeTile::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = m_selected ? t.primary : t.outline;
    border.setAlphaF(m_selected ? 0.4f : 0.2f);
    QColor fill = m_selected ? t.surfaceVariant : t.surface;
    if (isDown()) fill = fill.darker(106);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, t.blockRadius, t.blockRadius);

    const QRectF bar(kPadding, (height() - kBarHeight) / 2, kBarWidth, kBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);

    const QRectF mark(width() - kPadding - kMark, (height() - kMark) / 2, kMark, kMark);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(t.onSurface);
    // The name takes what lies between bar and mark, 12 pixels clear of each: at a width of 240
    // the bar ends at 24 and the mark starts at 202, leaving 154 from 36.
    const QRectF name(bar.right() + 12, 0, mark.left() - 12 - bar.right() - 12, height());
    p.drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(m_name, Qt::ElideRight, int(name.width())));

    // The mark fills with the primary colour as it turns to the tick.
    QColor markFill = t.primary;
    markFill.setAlphaF(float(m_mark));
    p.setPen(QPen(t.primary, 1.5));
    p.setBrush(markFill);
    p.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    // The icon itself does not blend but switches halfway. With the OutCubic curve a full turn
    // gets there after about 37 of its 180 ms.
    const bool tick = m_mark >= 0.5;
    platform::IconFont::paint(p, mark, tick ? QStringLiteral("check") : QStringLiteral("add"), 18,
                              tick ? t.onPrimary : t.primary);
}

}  // namespace calendar::detail
