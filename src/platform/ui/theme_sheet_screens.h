#pragma once

#include <QtCore/QString>

namespace platform {

struct ThemeTokens;

// The part of the application style sheet that gives the screens' shared looks (reports,
// clients, working hours, settings, pictures, home) by the "zdRole" and "zdVariant" properties,
// filled from `tokens` so that the looks follow a theme switch. ThemeTokens::styleSheet() adds
// it once; the roles it knows are listed beside each group in the source.
QString screensStyleSheet(const ThemeTokens &tokens);

}  // namespace platform
