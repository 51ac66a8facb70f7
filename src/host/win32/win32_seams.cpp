/*
 * Fills the swappable table with the real system calls and finds a monitor's DPI by falling back
 * step by step, so that callers receive a usable number even where shcore or its function is
 * absent.
 */
#include "host/win32/win32_seams.h"

#include <dwmapi.h>
#include <objbase.h>

namespace host {

namespace {

// MDT_EFFECTIVE_DPI of shellscalingapi.h.
constexpr int kEffectiveDpi = 0;
using GetDpiForMonitorFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);

GetDpiForMonitorFunction getDpiForMonitor() {
    // Looked up once, from System32 only; the library stays loaded for the process.
    static const GetDpiForMonitorFunction function = [] {
        HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // Without shcore.dll the module is null and procAddress passes the null on, so the caller
        // has one test to make.
        return procAddress<GetDpiForMonitorFunction>(shcore, "GetDpiForMonitor");
    }();
    return function;
}

}  // namespace

UINT systemDpiForMonitor(HMONITOR monitor) {
    if (const GetDpiForMonitorFunction function = getDpiForMonitor()) {
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(function(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    // USER_DEFAULT_SCREEN_DPI (96) is the last resort, which keeps the result from being 0.
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

Win32Seams defaultWin32Seams() {
    return Win32Seams{&DwmSetWindowAttribute, &systemDpiForMonitor, &CoInitializeEx, &CoUninitialize, &SetFocus};
}

// Returned by reference: an entry replaced here holds for later callers until it is put back.
Win32Seams &win32Seams() {
    static Win32Seams seams = defaultWin32Seams();
    return seams;
}

}  // namespace host
