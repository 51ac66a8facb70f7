/*
 * Supplies small decorative widgets and the helpers that restyle a widget by role. Frames only
 * carry a dynamic property for the style to match, while Pill and Badge paint themselves from
 * their own colours or the current theme's. The setters at the end change such a property on a
 * live widget and then have the style process that widget anew.
 */
#include "platform/ui/decorations.h"

#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

namespace platform {

Card::Card(QWidget *parent, bool outlined) : QFrame(parent) {
    // The style has not polished a new widget yet, so the property needs no restyling.
    setProperty("zdRole", outlined ? QStringLiteral("outlinedCard") : QStringLiteral("card"));
}

Pill::Pill(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeTokens::changes(), &ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void Pill::setText(const QString &text) {
    if (text == m_text) return;
    m_text = text;
    // The size policy is fixed to sizeHint(), so layouts must be told that the hint has changed.
    updateGeometry();
    update();
}

void Pill::setColors(const QColor &background, const QColor &foreground) {
    m_background = background;
    m_foreground = foreground;
    update();
}

void Pill::setBold(bool bold) {
    m_bold = bold;
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const {
    QFont f = font();
    if (m_bold) f.setBold(true);
    const QFontMetrics fm(f);
    const int h = fm.height() + 2 * m_padV;
    // Never narrower than high, so a short text gives a circle: a badge with a font height of 14
    // is 16 high, and a 4-pixel text makes it 16 wide, not 14; a 30-pixel text makes it 40.
    return QSize(std::max(h, fm.horizontalAdvance(m_text) + 2 * m_padH), h);
}

void Pill::paintEvent(QPaintEvent *) {
    const ThemeTokens &t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const qreal radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(m_background.isValid() ? m_background : t.primaryContainer);
    p.drawRoundedRect(r, radius, radius);
    QFont f = font();
    if (m_bold) f.setBold(true);
    p.setFont(f);
    p.setPen(m_foreground.isValid() ? m_foreground : t.onPrimaryContainer);
    p.drawText(r, Qt::AlignCenter, m_text);
}

Badge::Badge(QWidget *parent) : Pill(QString(), parent) {
    m_padH = 5;
    m_padV = 1;
    m_bold = true;
    QFont f = font();
    f.setPixelSize(ThemeTokens::current().captionPixelSize);
    setFont(f);
    setObjectName(QStringLiteral("badge"));
    setVisible(false);
}

QString Badge::label(int count) {
    if (count <= 0) return {};
    // 99 shows as 99, 100 as 99+.
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

void Badge::setCount(int count) {
    m_count = count;
    setText(label(count));
    // Colours chosen earlier through setColors() are kept.
    if (!m_background.isValid()) setColors(ThemeTokens::current().primary, QColor(Qt::white));
    setVisible(count > 0);
}

QFrame *makeDivider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setProperty("zdRole", QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

QFrame *makeSheetHandle(QWidget *parent) {
    auto *handle = new QFrame(parent);
    handle->setObjectName(QStringLiteral("sheetDragHandle"));
    handle->setFixedSize(40, 4);
    setRole(handle, QStringLiteral("sheetHandle"));
    return handle;
}

void setButtonVariant(QWidget *button, const QString &variant) {
    button->setProperty("zdVariant", variant);
    // A dynamic property only restyles once the style looks at the widget again.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void setButtonSelected(QWidget *button, bool selected) {
    button->setProperty("zdSelected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void setRole(QWidget *widget, const QString &role) {
    widget->setProperty("zdRole", role);
    // Restyled now, as a widget's own sheet would be: callers measure fonts right after, and
    // children already polished (a scroll area's content) may fall under the role's rules.
    QStyle *style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        // Children not polished yet pick up the new rules at their first polish.
        if (!child->testAttribute(Qt::WA_WState_Polished)) continue;
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
}

// The light counterpart of setRole(): it does nothing when the role is unchanged and leaves the
// children alone, so it fits roles whose rules do not reach inside the frame.
void setFrameRole(QWidget *widget, const QString &role) {
    if (widget->property("zdRole").toString() == role) return;
    widget->setProperty("zdRole", role);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace platform
