#pragma once

#include "platform/ui/theme_tokens.h"

namespace platform {

// Makes `tokens` the look of the whole application: the Fusion style with the tokens' palette,
// the text font (Roboto when present), the application style sheet, and ThemeTokens::current()
// for custom painters (which hear of it through ThemeTokens::changes()). Needs a QApplication.
void applyTheme(const ThemeTokens &tokens);

}  // namespace platform
