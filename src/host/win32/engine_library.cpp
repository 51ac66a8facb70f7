/*
 * Loads the engine's app.dll from a data folder, resolves its functions into a table and wraps one
 * view controller of it in an owning C++ object. Tables are cached per folder and live until the
 * process ends, so the raw pointers handed out stay valid. Opening a console and loading the
 * engine may happen in either order: both paths lead to resyncWhenConsoleOpened, which acts once
 * both have happened.
 */
#include "host/win32/engine_library.h"

#include "host/win32/win32_seams.h"

#include <map>
#include <type_traits>

namespace host {

namespace {

bool g_consoleOpened = false;
// The table whose streams were resynced last, so that a repeated notice does not resync it again.
const EngineApi *g_resyncedApi = nullptr;

void resyncWhenConsoleOpened(const EngineApi *api) {
    if (!g_consoleOpened || !api || g_resyncedApi == api) return;
    api->resyncOutputStreams();
    g_resyncedApi = api;
}

std::map<std::wstring, const EngineApi *> &loadedLibraries() {
    static std::map<std::wstring, const EngineApi *> libraries;
    return libraries;
}

const EngineApi *loadEngineLibrary(const std::wstring &dataFolder) {
    const std::wstring path = dataFolder + L"\\app.dll";
    // An absolute path with the search limited to the library's own folder and System32:
    // neither the working folder nor PATH can hand the process another app.dll or one of its
    // dependencies.
    HMODULE module =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    auto api = std::make_unique<EngineApi>();
    bool complete = true;
    // Keeps going after a missing name but remembers it: one unresolved function is enough to
    // refuse the whole library, so callers never need to test single entries of the table.
    auto resolve = [&](auto &slot, const char *name) {
        slot = procAddress<std::remove_reference_t<decltype(slot)>>(module, name);
        complete = complete && slot;
    };
    resolve(api->createViewController, "zd_view_controller_create");
    resolve(api->destroyViewController, "zd_view_controller_destroy");
    resolve(api->engine, "zd_view_controller_engine");
    resolve(api->viewWindow, "zd_view_controller_view_window");
    resolve(api->handleTopLevelMessage, "zd_view_controller_handle_top_level_message");
    resolve(api->reloadSystemFonts, "zd_engine_reload_system_fonts");
    resolve(api->setNextFrameCallback, "zd_engine_set_next_frame_callback");
    resolve(api->forceRedraw, "zd_engine_force_redraw");
    resolve(api->pluginRegistrar, "zd_engine_plugin_registrar");
    resolve(api->registerPlugin, "zd_plugin_register");
    resolve(api->resyncOutputStreams, "zd_engine_resync_output_streams");
    if (!complete) {
        FreeLibrary(module);
        return nullptr;
    }
    // The engine's windows and threads live as long as the process: the library stays loaded.
    return api.release();
}

}  // namespace

// Gives the "data" folder next to the executable, or an empty string when the program's path
// cannot be read; engineLibrary answers an empty folder with null.
std::wstring dataFolderBesideProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, 1040) and the call is repeated until there is room to spare.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::wstring::size_type slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    // The separator is kept: "C:\desk\app.exe" gives "C:\desk\data".
    return path.substr(0, slash + 1) + L"data";
}

const EngineApi *engineLibrary(const std::wstring &dataFolder) {
    if (dataFolder.empty()) return nullptr;
    auto &libraries = loadedLibraries();
    const auto found = libraries.find(dataFolder);
    if (found != libraries.end()) return found->second;
    const EngineApi *api = loadEngineLibrary(dataFolder);
    // Only a successful load is remembered, so a later call for the same folder tries a failed one
    // again.
    if (api) libraries.emplace(dataFolder, api);
    resyncWhenConsoleOpened(api);
    return api;
}

void noteConsoleOpened() {
    g_consoleOpened = true;
    // Reaches libraries loaded before the console was opened; those loaded later are resynced by
    // engineLibrary.
    for (const auto &entry : loadedLibraries()) resyncWhenConsoleOpened(entry.second);
}

std::unique_ptr<EngineViewController> EngineViewController::create(int width, int height,
                                                                   const EngineProject &project) {
    const EngineApi *api = engineLibrary(project.dataFolder);
    if (!api) return nullptr;
    std::vector<const char *> arguments;
    arguments.reserve(project.arguments.size());
    // These pointers refer to the strings inside the project, so the array and the description
    // built from it are good only while the project and this vector live.
    for (const std::string &argument : project.arguments) arguments.push_back(argument.c_str());
    const ZdEngineProject described{project.dataFolder.c_str(), static_cast<int>(arguments.size()), arguments.data()};
    ZdViewController *controller = api->createViewController(width, height, &described);
    if (!controller) return nullptr;
    return std::unique_ptr<EngineViewController>(new EngineViewController(api, controller));
}

EngineViewController::~EngineViewController() { m_api->destroyViewController(m_controller); }

ZdEngine *EngineViewController::engine() const { return m_api->engine(m_controller); }

HWND EngineViewController::view() const { return m_api->viewWindow(m_controller); }

// An empty result means the engine did not handle the message and the caller has to; a handled
// message may well have the result 0, which is why the two are kept apart.
std::optional<LRESULT> EngineViewController::handleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                                                   LPARAM lparam) const {
    LRESULT result = 0;
    if (m_api->handleTopLevelMessage(m_controller, window, message, wparam, lparam, &result)) return result;
    return std::nullopt;
}

}  // namespace host
