#pragma once

#include "host/win32/engine_library.h"
#include "host/win32/win32_window.h"

#include <memory>

namespace host {

// The program's main window: it starts the engine with the window's project once the window
// exists, puts the engine's view into its client area and shows itself maximised when the
// engine has drawn its first frame.
class LumoraWindow : public Win32Window {
public:
    explicit LumoraWindow(const EngineProject &project);
    ~LumoraWindow() override;

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
    static void showOnFirstFrame(void *window);

    EngineProject m_project;
    std::unique_ptr<EngineViewController> m_viewController;
};

}  // namespace host
