#pragma once

// The UI engine library as the Win32 host uses it: a small C interface, so that the host
// depends on no C++ ABI and no header of the engine. The library is "app.dll" in the program's
// "data" folder; the host looks every operation up by the name below and treats a library or
// an operation it cannot find as "no engine".

#include <windows.h>

#ifdef ZD_ENGINE_BUILDING_LIBRARY
#define ZD_ENGINE_API __declspec(dllexport)
#else
#define ZD_ENGINE_API
#endif

extern "C" {

struct ZdEngine;
struct ZdViewController;
struct ZdPluginRegistrar;

// What the engine runs: its data folder (an absolute path) and the application's entry
// arguments (UTF-8, the program path not among them).
struct ZdEngineProject {
    const wchar_t *dataFolder;
    int argumentCount;
    const char *const *arguments;
};

using ZdNextFrameCallback = void (*)(void *context);

// Starts the engine and the application with a view of width x height pixels. The controller
// it returns may hold no engine or no view when the start failed (the library says why on its
// error stream); null means the same.
ZD_ENGINE_API ZdViewController *zd_view_controller_create(int width, int height, const ZdEngineProject *project);
// Stops the engine and its view.
ZD_ENGINE_API void zd_view_controller_destroy(ZdViewController *controller);
ZD_ENGINE_API ZdEngine *zd_view_controller_engine(ZdViewController *controller);
// The view's native window, which the host adopts as its child.
ZD_ENGINE_API HWND zd_view_controller_view_window(ZdViewController *controller);
// Offers a message of the host's top-level window to the engine first: non-zero when the
// engine consumed it, with its answer in *result.
ZD_ENGINE_API BOOL zd_view_controller_handle_top_level_message(ZdViewController *controller, HWND window, UINT message,
                                                               WPARAM wparam, LPARAM lparam, LRESULT *result);
ZD_ENGINE_API void zd_engine_reload_system_fonts(ZdEngine *engine);
// Calls `callback` once, after the next frame is drawn.
ZD_ENGINE_API void zd_engine_set_next_frame_callback(ZdEngine *engine, ZdNextFrameCallback callback, void *context);
ZD_ENGINE_API void zd_engine_force_redraw(ZdEngine *engine);
// The registrar through which the plug-in of that registration name reaches the engine.
ZD_ENGINE_API ZdPluginRegistrar *zd_engine_plugin_registrar(ZdEngine *engine, const char *registrationName);
// The plug-in's registration: its native side (in the application library) starts serving the
// engine through the registrar.
ZD_ENGINE_API void zd_plugin_register(ZdPluginRegistrar *registrar);
// Makes the library's output streams follow the process's standard output and error again
// (after the host opened a console).
ZD_ENGINE_API void zd_engine_resync_output_streams();

}  // extern "C"

namespace host {

// The plug-ins through which the application reaches the platform, in the order they are
// registered: document store, file selector, authentication, backend core, geolocation, local
// notifier, share, URL launcher.
inline constexpr const char *kPluginRegistrationNames[] = {
    "ZentavoDocumentStorePlugin", "ZentavoFileSelectorPlugin", "ZentavoAuthenticationPlugin",
    "ZentavoBackendCorePlugin",   "ZentavoGeolocationPlugin",  "ZentavoLocalNotifierPlugin",
    "ZentavoSharePlugin",         "ZentavoUrlLauncherPlugin",
};

}  // namespace host
