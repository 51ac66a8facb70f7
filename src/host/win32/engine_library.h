#pragma once

#include "host/win32/host_engine.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What the host hands the engine: the folder "data" beside the program and the application's
// entry arguments.
struct EngineProject {
    std::wstring dataFolder;
    std::vector<std::string> arguments;
};

// The "data" folder beside the running program, found from the program's own path (never from
// the working folder, where anyone may have put a folder of that name).
std::wstring dataFolderBesideProgram();

// The engine's operations, looked up once in "app.dll" of a data folder.
struct EngineApi {
    decltype(&zd_view_controller_create) createViewController = nullptr;
    decltype(&zd_view_controller_destroy) destroyViewController = nullptr;
    decltype(&zd_view_controller_engine) engine = nullptr;
    decltype(&zd_view_controller_view_window) viewWindow = nullptr;
    decltype(&zd_view_controller_handle_top_level_message) handleTopLevelMessage = nullptr;
    decltype(&zd_engine_reload_system_fonts) reloadSystemFonts = nullptr;
    decltype(&zd_engine_set_next_frame_callback) setNextFrameCallback = nullptr;
    decltype(&zd_engine_force_redraw) forceRedraw = nullptr;
    decltype(&zd_engine_plugin_registrar) pluginRegistrar = nullptr;
    decltype(&zd_plugin_register) registerPlugin = nullptr;
    decltype(&zd_engine_resync_output_streams) resyncOutputStreams = nullptr;
};

// The engine library of `dataFolder`, loaded on first use by its absolute path (its own
// dependencies from its folder and System32 only) and kept for the rest of the process. Null
// when the library or one of its operations is missing.
const EngineApi *engineLibrary(const std::wstring &dataFolder);

// Tells the engine library that the process opened a console: it resynchronises its output
// streams now when it is loaded, else as soon as it is.
void noteConsoleOpened();

// The view controller: owning it keeps the engine and its view running.
class EngineViewController {
public:
    // Null when the library cannot be loaded; otherwise a controller that may still lack an
    // engine or a view (the start failed).
    static std::unique_ptr<EngineViewController> create(int width, int height, const EngineProject &project);
    ~EngineViewController();
    EngineViewController(const EngineViewController &) = delete;
    EngineViewController &operator=(const EngineViewController &) = delete;

    ZdEngine *engine() const;
    HWND view() const;
    const EngineApi &api() const { return *m_api; }
    // The engine's answer when it consumed the message.
    std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) const;

private:
    EngineViewController(const EngineApi *api, ZdViewController *controller) : m_api(api), m_controller(controller) {}
    const EngineApi *m_api;
    ZdViewController *m_controller;
};

}  // namespace host
