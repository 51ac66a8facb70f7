/*
 * Runs the engine inside the native window. Once the base class has a window, OnCreate builds the
 * view controller at the client area's pixel size, registers the plug-ins, adopts the engine's
 * view and waits for a first frame before showing anything. After that, top-level messages go to
 * the engine first and reach the base class only when unanswered. The controller exists only
 * between creation and destruction of the window, so handlers test for it.
 */
#include "host/win32/lumora_window.h"

#include "host/win32/plugin_registrant.h"

namespace host {

LumoraWindow::LumoraWindow(const EngineProject &project) : m_project(project) {}

// When the base destructor calls Destroy, this class's OnDestroy is already out of reach, so the
// engine is released here, while the native window still exists.
LumoraWindow::~LumoraWindow() { m_viewController.reset(); }

bool LumoraWindow::OnCreate() {
    if (!Win32Window::OnCreate()) return false;
    const RECT frame = GetClientArea();
    // An assignment alone would start the new engine before the old one is destroyed; the reset
    // ends the old one first.
    m_viewController.reset();
    m_viewController = EngineViewController::create(frame.right - frame.left, frame.bottom - frame.top, m_project);
    if (!m_viewController || !m_viewController->engine() || !m_viewController->view()) return false;

    const EngineApi &engine = m_viewController->api();
    RegisterPlugins(engine, m_viewController->engine());
    SetChildContent(m_viewController->view());
    // The callback gets this object as a bare pointer, so the object has to outlive the engine.
    engine.setNextFrameCallback(m_viewController->engine(), &LumoraWindow::showOnFirstFrame, this);
    // A frame drawn before the callback was set would never call it: ask for one more.
    engine.forceRedraw(m_viewController->engine());
    return true;
}

void LumoraWindow::OnDestroy() {
    // The engine and its view go before the base class finishes. The hook can run twice in one
    // teardown, and resetting an empty pointer does nothing.
    m_viewController.reset();
    Win32Window::OnDestroy();
}

LRESULT LumoraWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (m_viewController) {
        if (const std::optional<LRESULT> answer =
                m_viewController->handleTopLevelMessage(window, message, wparam, lparam))
            return *answer;
    }
    // The message still goes on to the base class after the fonts are reloaded.
    if (message == WM_FONTCHANGE && m_viewController && m_viewController->engine())
        m_viewController->api().reloadSystemFonts(m_viewController->engine());
    return Win32Window::MessageHandler(window, message, wparam, lparam);
}

void LumoraWindow::showOnFirstFrame(void *window) { static_cast<LumoraWindow *>(window)->Show(); }

}  // namespace host
