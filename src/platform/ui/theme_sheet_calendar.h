#pragma once

#include <QtCore/QString>

namespace platform {

struct ThemeTokens;

// The calendar's own roles in the application style sheet (the manual booking sheet, the
// reservation details and the day's panels), filled from `tokens` so that they follow a theme
// switch. ThemeTokens::styleSheet() appends it after the shared roles, so that a calendar rule
// wins over the plain widget rules it shares a specificity with.
QString calendarStyleSheet(const ThemeTokens &tokens);

// The day's side panel scales its type to its density (its widgets' "zdDensity": "dense" or
// "roomy"): the scale, and the pixel size there of a type of `size`.
double sidePanelScale(bool dense);
int sidePanelPixelSize(int size, bool dense);

}  // namespace platform
