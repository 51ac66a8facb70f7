#include "features/calendar/manual/reserve_ui_tokens.h"

#include "platform/ui/theme_tokens.h"

namespace calendar::detail {

namespace {

QColor argb(quint32 v) { return QColor::fromRgba(v); }

}  // namespace

const ReserveUiTokens &ReserveUiTokens::darkSet() {
    static const ReserveUiTokens t{true,           argb(0xFF0B0B0F), argb(0xFF11131A), argb(0xFF171922),
                                   argb(0xFF1D202A), argb(0xFFFF9800), argb(0xFFF5F7FA), argb(0xFFB7BDC9),
                                   argb(0x14FFFFFF), argb(0xFF151821), argb(0x19FF5A5A), argb(0x40FF6B6B)};
    return t;
}

const ReserveUiTokens &ReserveUiTokens::lightSet() {
    static const ReserveUiTokens t{false,          argb(0xFFF7F8FB), argb(0xFFF1F3F8), argb(0xFFFFFFFF),
                                   argb(0xFFF7F8FC), argb(0xFFFF9800), argb(0xFF111827), argb(0xFF6B7280),
                                   argb(0x14000000), argb(0xFFF8FAFC), argb(0x14D92D20), argb(0x33D92D20)};
    return t;
}

const ReserveUiTokens &ReserveUiTokens::current() { return of(platform::ThemeTokens::current().isDark()); }

}  // namespace calendar::detail
