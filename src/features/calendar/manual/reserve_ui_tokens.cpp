/*
 * Copies the theme's sheet colours into one of two static sets, light or dark, and returns a
 * reference to it.
 */
#include "features/calendar/manual/reserve_ui_tokens.h"

#include "platform/ui/theme_tokens.h"

namespace calendar::detail {

const ReserveUiTokens &ReserveUiTokens::current() {
    using platform::ThemeTokens;
    const ThemeTokens &k = ThemeTokens::current();
    const bool dark = k.isDark();
    static ReserveUiTokens sets[2];
    ReserveUiTokens &t = sets[dark ? 1 : 0];
    // Overwriting in place refreshes references already handed out. The values follow the struct's
    // member order, so both must change together.
    t = ReserveUiTokens{dark,      k.sheetTop,  k.sheetBottom, k.sheetCard,   k.sheetCardAlt,
                        k.primary, k.sheetText, k.sheetMuted,  k.sheetBorder, k.sheetInput};
    return t;
}

}  // namespace calendar::detail
