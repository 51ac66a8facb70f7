/*
 * Draws icons from the icon font in two forms: a widget, and a QIcon engine for buttons and menus.
 * Both choose a colour, fade it when disabled and leave the glyph itself to IconFont::paint, so a
 * name the font lacks leaves the area empty in either form.
 */
#include "platform/ui/icon.h"

#include "platform/ui/icon_font.h"

#include <QtGui/QIconEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace platform {

Icon::Icon(const QString &name, int size, QWidget *parent) : QWidget(parent), m_name(name), m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    IconFont::ensureLoaded();
}

void Icon::setName(const QString &name) {
    if (name == m_name) return;
    m_name = name;
    update();
}

void Icon::setIconSize(int size) {
    if (size == m_size) return;
    m_size = size;
    // The size hint is the icon size and the policy is Fixed, so the layout has to be told as well
    // as the pixels redrawn.
    updateGeometry();
    update();
}

void Icon::setColor(const QColor &color) {
    m_color = color;
    update();
}

bool Icon::isKnown() const { return IconFont::has(m_name); }

QSize Icon::sizeHint() const { return QSize(m_size, m_size); }

void Icon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QColor c = m_color.isValid() ? m_color : palette().color(foregroundRole());
    // Scales the colour's own alpha instead of replacing it: an opaque colour drops to 0.38, a
    // half transparent one to 0.19.
    if (!isEnabled()) c.setAlphaF(c.alphaF() * 0.38f);
    IconFont::paint(p, rect(), m_name, m_size, c);
}

namespace {

// Keeps just a name and a colour and draws afresh at whatever size is asked for, so nothing is
// enlarged from a stored picture.
class FontIconEngine : public QIconEngine {
public:
    FontIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        QColor c = m_color.isValid() ? m_color : QApplication::palette().color(QPalette::Text);
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.38f);
        painter->setRenderHint(QPainter::TextAntialiasing);
        // The shorter side sets the glyph size, so a 24 by 16 area gets a 16 pixel icon, centred.
        IconFont::paint(*painter, rect, m_name, std::min(rect.width(), rect.height()), c);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The pixmap has size times scale real pixels, while the painter works in logical ones: size
    // 24 at scale 2 gives 48 pixels, yet paint still gets a 24 pixel rectangle. The transparent
    // fill is needed because a new pixmap's contents are undefined.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new FontIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("zd-font-icon"); }
    bool isNull() override { return !IconFont::has(m_name); }

private:
    QString m_name;
    QColor m_color;
};

}  // namespace

QIcon materialIcon(const QString &name, const QColor &color) {
    IconFont::ensureLoaded();
    // QIcon takes ownership of the engine, so it isn't deleted here.
    return QIcon(new FontIconEngine(name, color));
}

}  // namespace platform
