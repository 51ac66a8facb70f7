/*
 * Builds the chosen look's tokens and passes them to the platform theme.
 */
#include "core/theme/apply_app_theme.h"

#include "core/theme/app_theme.h"
#include "platform/ui/theme.h"

namespace core {

void applyAppTheme(bool isDark) { platform::applyTheme(AppTheme::forDark(isDark)); }

}  // namespace core
