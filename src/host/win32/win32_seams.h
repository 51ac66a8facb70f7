#pragma once

// The system calls whose effect a test cannot see under every Windows (a DWM without dark title
// bars, a machine with one monitor, the apartment COM leaves behind, the focus of a window that
// wine never activates), reached through a table that tests may swap; and the constants the tool
// chain's headers may lack.

#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DWMCOLORIZATIONCOLORCHANGED
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
#endif

namespace host {

// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers do not name.
inline constexpr DWORD kUseImmersiveDarkModeAttribute = 20;

// A function of a loaded module by name, as the type the caller declares (never the SDK's
// declaration, which older headers hide behind version checks).
template <typename Function>
Function procAddress(HMODULE module, const char *name) {
    if (!module) return nullptr;
    const FARPROC found = GetProcAddress(module, name);
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

struct Win32Seams {
    HRESULT(WINAPI *setWindowAttribute)(HWND window, DWORD attribute, LPCVOID value, DWORD size);
    // The monitor's DPI for its effective scale.
    UINT (*dpiForMonitor)(HMONITOR monitor);
    // The thread's COM apartment, entered before the window is made and left after the loop.
    HRESULT(WINAPI *coInitializeEx)(LPVOID reserved, DWORD apartment);
    void(WINAPI *coUninitialize)();
    // The keyboard focus, given to the engine's view.
    HWND(WINAPI *setFocus)(HWND window);
};

// The calls in use; tests replace entries and put the defaults back.
Win32Seams &win32Seams();
Win32Seams defaultWin32Seams();

// The monitor's effective DPI from shcore's GetDpiForMonitor where the system has it, else the
// screen's LOGPIXELSX.
UINT systemDpiForMonitor(HMONITOR monitor);

}  // namespace host
