#pragma once

#include "host/win32/engine_library.h"

namespace host {

// Registers the application's plug-ins with `engine`, each through its own registrar, in the
// order of kPluginRegistrationNames.
void RegisterPlugins(const EngineApi &api, ZdEngine *engine);

}  // namespace host
