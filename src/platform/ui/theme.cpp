#include "platform/ui/theme.h"

#include "platform/ui/icon_font.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

namespace platform {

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
    qApp->setStyleSheet(tokens.styleSheet());
    ThemeTokens::setCurrent(tokens);
}

}  // namespace platform
