#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QRectF;

namespace platform {

// The application's fonts: Roboto for text and the Material icon font, whose icons are drawn by
// their ligature names ("home", "bar_chart", "calendar_month"). The font files are looked for in
// the folder "fonts" beside the program, then in the folders of the Debian packages
// fonts-roboto and fonts-material-design-icons-iconfont (ZENTAVO_FONTS_DIR names another
// folder to look in first).
class IconFont {
public:
    // Loads the font files once; later calls return the first answer. True when the icon font
    // could be loaded (Roboto missing only means the system's sans-serif font is used).
    static bool ensureLoaded();
    static bool robotoLoaded();

    // The family name of the icon font ("" when it could not be loaded).
    static QString family();
    // The icon font at a pixel size.
    static QFont font(int pixelSize);

    // True when the font has an icon of that name.
    static bool has(const QString &name);
    // The text that draws the icon: the ligature name itself where the text engine forms
    // ligatures, else the icon's code point from the font's code point table. Empty when the
    // icon is unknown.
    static QString glyphText(const QString &name);

    // Draws the icon centred in `rect` at `pixelSize`; draws nothing for an unknown name.
    static void paint(QPainter &painter, const QRectF &rect, const QString &name, int pixelSize, const QColor &color);

    // The folders that are searched for font files, in order.
    static QStringList searchFolders();
};

}  // namespace platform
