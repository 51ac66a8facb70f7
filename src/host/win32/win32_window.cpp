/*
 * Wraps one native window in an object and routes its messages to virtual handlers. Create passes
 * the object to Windows as the creation parameter; WndProc stores it in the window's user data on
 * WM_NCCREATE and from then on forwards each message to MessageHandler. Teardown can begin with
 * Destroy or with Windows' own WM_DESTROY, and both paths meet in Destroy. A count of living
 * objects, shared by all windows without locking, decides when the window class is unregistered,
 * so everything here belongs on the UI thread.
 */
#include "host/win32/win32_window.h"

#include "host/host_rules.h"
#include "host/win32/win32_seams.h"

#include <cstdint>

namespace host {

namespace {

// One UI thread: plain process-wide values.
std::int32_t g_activeWindowCount = 0;

constexpr int kAppIconResource = 101;

// Registers the window class on first use and forgets it when it is unregistered.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar &instance() {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    // The procedure counts only on the call that registers the class; later calls just return the
    // name.
    const wchar_t *windowClass(WNDPROC procedure) {
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = procedure;
            windowClass.cbClsExtra = 0;
            windowClass.cbWndExtra = 0;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            // With no brush Windows does not fill the client area itself, leaving the painting to
            // the child that covers it.
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = Win32Window::kWindowClassName;
            RegisterClassW(&windowClass);
            m_registered = true;
        }
        return Win32Window::kWindowClassName;
    }

    void unregisterWindowClass() {
        // The module that registered it, named rather than left to the system to assume.
        UnregisterClassW(Win32Window::kWindowClassName, GetModuleHandleW(nullptr));
        // Lets a window created later register the class again.
        m_registered = false;
    }

private:
    WindowClassRegistrar() = default;
    bool m_registered = false;
};

// Lets Windows scale the title bar and borders with the monitor where the system can. Found in
// the already loaded user32: no library search, nothing to free.
void enableNonClientDpiScaling(HWND window) {
    using Function = BOOL(WINAPI *)(HWND);
    const auto enable = procAddress<Function>(GetModuleHandleW(L"user32.dll"), "EnableNonClientDpiScaling");
    if (enable) enable(window);
}

// No value when the setting is missing or is not a DWORD, so the caller can tell "unknown" from 0.
std::optional<std::uint32_t> appsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

}  // namespace

// Counts objects, not native windows: an object counts before Create and after its window has
// closed.
Win32Window::Win32Window() { ++g_activeWindowCount; }

Win32Window::~Win32Window() {
    // The count drops before Destroy so that the last object sees 0 there and unregisters the
    // class. A virtual call made from this destructor reaches only this class's OnDestroy, so a
    // derived class must release its own things in its own destructor.
    --g_activeWindowCount;
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size) {
    // Also runs on a first Create, so OnDestroy must cope with nothing having been created yet.
    Destroy();
    const wchar_t *windowClass = WindowClassRegistrar::instance().windowClass(&Win32Window::WndProc);

    // The monitor is chosen by the origin as given, before any scaling.
    HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const PixelRect frame =
        scaleForDpi(origin.x, origin.y, size.width, size.height, win32Seams().dpiForMonitor(monitor));

    // Messages arrive while this call is still running; WndProc sets m_window from the last
    // argument, so handlers can already use it.
    HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, frame.x, frame.y, frame.width,
                                  frame.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    UpdateTheme(window);
    // On a refusal the native window still exists; it goes with the next Destroy or with this
    // object.
    return OnCreate();
}

bool Win32Window::Show() { return ShowWindow(m_window, SW_SHOWMAXIMIZED); }

void Win32Window::Destroy() {
    OnDestroy();
    if (m_window) {
        // DestroyWindow sends WM_DESTROY before it returns, and that handler calls Destroy again.
        // The nested call finds m_window null and does not destroy the window twice, but OnDestroy
        // runs a second time.
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (g_activeWindowCount == 0) WindowClassRegistrar::instance().unregisterWindowClass();
}

void Win32Window::SetChildContent(HWND content) {
    m_childContent = content;
    // Adoption comes before the move because a child's position is measured from its parent's
    // client area.
    SetParent(content, m_window);
    const RECT frame = GetClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    win32Seams().setFocus(m_childContent);
}

RECT Win32Window::GetClientArea() const {
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

void Win32Window::UpdateTheme(HWND window) {
    const std::optional<bool> dark = darkTitleBarFor(appsUseLightTheme());
    // Without a known preference the title bar keeps whatever it has.
    if (!dark) return;
    const BOOL useDarkMode = *dark ? TRUE : FALSE;
    win32Seams().setWindowAttribute(window, kUseImmersiveDarkModeAttribute, &useDarkMode, sizeof(useDarkMode));
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // Windows is already destroying this window; clearing the handle keeps Destroy from
        // calling DestroyWindow on it again.
        m_window = nullptr;
        Destroy();
        if (m_quitOnClose) PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows suggests a rectangle already fitted to the new DPI: left 100 and right 1700 give
        // a width of 1600. The resulting WM_SIZE then refits the child.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        const RECT frame = GetClientArea();
        // The first sizes arrive during creation, before there is a child.
        if (m_childContent)
            MoveWindow(m_childContent, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        // Activation would otherwise leave the keyboard with the frame instead of the child.
        if (m_childContent) win32Seams().setFocus(m_childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED: UpdateTheme(window); return 0;
    default:
        // The window the message is for: after WM_DESTROY the object no longer holds it, and
        // WM_NCDESTROY still needs the default cleanup of that window.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnDestroy() {}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    // The object pointer is available from the creation parameters here, and is stored before any
    // later message needs it.
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        enableNonClientDpiScaling(window);
        static_cast<Win32Window *>(creation->lpCreateParams)->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages sent before WM_NCCREATE find no pointer and get the default handling.
    if (auto *owner = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return owner->MessageHandler(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace host
