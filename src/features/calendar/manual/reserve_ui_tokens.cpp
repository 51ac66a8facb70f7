#include "features/calendar/manual/reserve_ui_tokens.h"

#include "platform/ui/theme_tokens.h"

namespace calendar::detail {

const ReserveUiTokens &ReserveUiTokens::current() {
    using platform::ThemeTokens;
    const ThemeTokens &k = ThemeTokens::current();
    const bool dark = k.isDark();
    static ReserveUiTokens sets[2];
    ReserveUiTokens &t = sets[dark ? 1 : 0];
    // The error tints: about 8% and 20% of the error colour in light, 10% and 25% in dark.
    t = ReserveUiTokens{dark,
                        k.sheetTop,
                        k.sheetBottom,
                        k.sheetCard,
                        k.sheetCardAlt,
                        k.primary,
                        k.sheetText,
                        k.sheetMuted,
                        k.sheetBorder,
                        k.sheetInput,
                        ThemeTokens::withAlpha(k.sheetError, dark ? 25 / 255.0 : 20 / 255.0),
                        ThemeTokens::withAlpha(k.sheetError, dark ? 64 / 255.0 : 51 / 255.0)};
    return t;
}

}  // namespace calendar::detail
