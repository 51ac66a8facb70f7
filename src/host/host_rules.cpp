/*
 * Pure calculations on values the caller has already read, with no state between calls.
 */
#include "host/host_rules.h"

namespace host {

PixelRect scaleForDpi(int x, int y, int width, int height, unsigned dpi) {
    // At 120 DPI the scale is 1.25: an x of 10 becomes 12.5 and is cut to 12, a width of 1280
    // becomes 1600.
    const double scale = dpi / 96.0;
    return {static_cast<int>(x * scale), static_cast<int>(y * scale), static_cast<int>(width * scale),
            static_cast<int>(height * scale)};
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme) return std::nullopt;
    return *appsUseLightTheme == 0;
}

std::vector<std::string> argumentsAfterProgram(std::vector<std::string> commandLine) {
    if (commandLine.empty()) return {};
    commandLine.erase(commandLine.begin());
    return commandLine;
}

}  // namespace host
