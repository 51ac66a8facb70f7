#include "platform/ui/theme.h"

#include "platform/ui/icon_font.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

namespace platform {

namespace {

// Style sheets take the arrows of drop-downs and spin boxes only as image files: they are drawn
// from the icon font into a private temporary folder (owner-only, removed at exit).
QString arrowImage(const QString &iconName, const QColor &color) {
    static QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString path = dir.filePath(QStringLiteral("%1-%2.png").arg(iconName, color.name(QColor::HexArgb).mid(1)));
    if (QFile::exists(path)) return path;
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    IconFont::paint(p, QRectF(0, 0, 40, 40), iconName, 40, color);
    p.end();
    return img.save(path) ? path : QString();
}

QString arrowRules(const ThemeTokens &t) {
    const QString down = arrowImage(QStringLiteral("expand_more"), t.onSurfaceVariant);
    const QString up = arrowImage(QStringLiteral("expand_less"), t.onSurfaceVariant);
    if (down.isEmpty() || up.isEmpty()) return {};
    return QStringLiteral(
               "QComboBox { padding-right: 32px; }\n"
               "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 28px;"
               " border: none; background: transparent; }\n"
               "QComboBox::down-arrow { image: url(%1); width: 20px; height: 20px; }\n"
               "QSpinBox, QDoubleSpinBox, QTimeEdit, QDateEdit { padding-right: 28px; }\n"
               "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 24px;"
               " border: none; background: transparent; }\n"
               "QAbstractSpinBox::up-button { subcontrol-position: top right; margin: 2px 4px 0px 0px; }\n"
               "QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin: 0px 4px 2px 0px; }\n"
               "QAbstractSpinBox::up-arrow { image: url(%2); width: 16px; height: 16px; }\n"
               "QAbstractSpinBox::down-arrow { image: url(%1); width: 16px; height: 16px; }\n")
        .arg(down, up);
}

}  // namespace

void applyTheme(const ThemeTokens &tokens) {
    IconFont::ensureLoaded();
    // Fusion draws every control from the palette, so one set of tokens looks the same on every
    // platform; the platform's own style would mix in its system colours.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    }
    QFont font(IconFont::robotoLoaded() ? tokens.fontFamily : QApplication::font().family());
    font.setPixelSize(tokens.fontPixelSize);
    QApplication::setFont(font);
    QApplication::setPalette(tokens.palette());
    qApp->setStyleSheet(tokens.styleSheet() + arrowRules(tokens));
    ThemeTokens::setCurrent(tokens);
}

}  // namespace platform
