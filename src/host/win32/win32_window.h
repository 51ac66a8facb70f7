#pragma once

#include <windows.h>

#include <string>

namespace host {

// The program's plain Win32 top-level window: one window class for the process, a window
// placed and sized in logical units scaled to its monitor's DPI, every message routed to a
// virtual handler, one child window (the engine's view) filling the client area, and a title
// bar that follows the user's light or dark application theme.
class Win32Window {
public:
    // Logical units (96 DPI).
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Size {
        int width = 0;
        int height = 0;
    };

    // The class every window of this program is made of.
    static constexpr const wchar_t *kWindowClassName = L"LUMORA_RUNNER_WIN32_WINDOW";

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window, hidden, at `origin` with `size` scaled to the DPI of the monitor
    // nearest the origin; an earlier window of this object is destroyed first. False when the
    // window cannot be made or OnCreate refuses.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    // Shows the window maximised; whether it was visible before.
    bool Show();
    // Destroys the window, if any, and unregisters the class once no window object is alive.
    void Destroy();
    // Adopts `content` as the child that fills the client area.
    void SetChildContent(HWND content);
    void SetQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    RECT GetClientArea() const;
    HWND GetHandle() const { return m_window; }

    // Gives `window`'s title bar the user's application theme (dark or light).
    static void UpdateTheme(HWND window);

protected:
    virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Runs once the window exists; false makes Create fail.
    virtual bool OnCreate();
    // Runs while the window is being destroyed.
    virtual void OnDestroy();

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
    bool m_quitOnClose = false;
};

}  // namespace host
