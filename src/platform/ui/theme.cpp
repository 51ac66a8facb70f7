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
               // The drop-down's list below it, as tall as its items (up to ten): Fusion's menu-like
               // list sized itself from the unstyled rows and cut the last one of a short list.
               "QComboBox { padding-right: 32px; combobox-popup: 0; }\n"
               "QComboBox QAbstractItemView::item { min-height: 24px; padding: 4px 10px; }\n"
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

// The month calendar's bar: its own fill (the palette's highlight) under the tool buttons' text
// colour of the sheet would be orange on orange; a quiet container with the text colour reads
// in both looks.
QString calendarRules(const ThemeTokens &t) {
    const QString previous = arrowImage(QStringLiteral("chevron_left"), t.onSurface);
    const QString next = arrowImage(QStringLiteral("chevron_right"), t.onSurface);
    QString rules = t.fill(QStringLiteral(
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: {surfaceContainerHigh}; }\n"
        "QCalendarWidget QToolButton { color: {onSurface}; font-weight: 600; padding: 4px 8px; }\n"
        "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }\n"));
    if (!previous.isEmpty() && !next.isEmpty())
        rules += QStringLiteral(
                     "QCalendarWidget QToolButton#qt_calendar_prevmonth { qproperty-icon: url(%1); }\n"
                     "QCalendarWidget QToolButton#qt_calendar_nextmonth { qproperty-icon: url(%2); }\n")
                     .arg(previous, next);
    return rules;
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
    qApp->setStyleSheet(tokens.styleSheet() + arrowRules(tokens) + calendarRules(tokens));
    ThemeTokens::setCurrent(tokens);
}

}  // namespace platform
