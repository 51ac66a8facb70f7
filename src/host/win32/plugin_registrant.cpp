/*
 * Fetches a registrar per name and registers through it; the pointers go unchecked because
 * engineLibrary yields no table with an operation missing.
 */
#include "host/win32/plugin_registrant.h"

namespace host {

void RegisterPlugins(const EngineApi &api, ZdEngine *engine) {
    for (const char *name : kPluginRegistrationNames) api.registerPlugin(api.pluginRegistrar(engine, name));
}

}  // namespace host
