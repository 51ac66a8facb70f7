#pragma once

namespace core {

// Makes the dark or the light look the look of the whole application (palette, style sheet,
// the tokens custom painters read). Needs a QApplication.
void applyAppTheme(bool isDark);

}  // namespace core
