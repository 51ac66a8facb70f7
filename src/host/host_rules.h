#pragma once

// What the hosts decide without asking the system: plain C++, the same on every platform, so
// that the rules are checked on Linux and the Win32 host only feeds them what Windows reports.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The main window's title on every platform.
inline constexpr wchar_t kMainWindowTitle[] = L"zentavodesk";

// A window's place and size in pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

// The window for an origin and size given in logical units (96 DPI) on a monitor of `dpi`:
// each of the four scaled by dpi / 96 and truncated toward zero, so that a window asked for at
// (10, 10) and 1280 x 720 lands on whole pixels the same way on every start.
PixelRect scaleForDpi(int x, int y, int width, int height, unsigned dpi);

// The title bar to ask for from the user's "AppsUseLightTheme" value: nothing when the value
// could not be read (the system default stays), dark (true) for 0, light (false) otherwise.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// The arguments the application gets: everything after the program path, in order.
std::vector<std::string> argumentsAfterProgram(std::vector<std::string> commandLine);

}  // namespace host
