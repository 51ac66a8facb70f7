#include "host/win32/run_desk.h"

#include "host/host_rules.h"
#include "host/win32/engine_library.h"
#include "host/win32/lumora_window.h"
#include "host/win32/win32_seams.h"
#include "host/win32/win32_utils.h"

#include <windows.h>

#include <objbase.h>

#include <cstdlib>
#include <memory>

namespace host {

int RunDesk() {
    // Libraries this process loads by name come from System32 and the folders it names, never
    // from the working folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);

    // Output goes to the console the program was started from; under a debugger without one,
    // to a console of its own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) CreateAndAttachConsole();

    win32Seams().coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const EngineProject project{dataFolderBesideProgram(), GetCommandLineArguments()};
    auto window = std::make_unique<LumoraWindow>(project);
    if (!window->Create(kMainWindowTitle, {10, 10}, {1280, 720})) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->SetQuitOnClose(true);

    MSG message;
    // GetMessageW answers -1 on an error: that ends the loop too instead of spinning.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // Everything that may hold COM objects goes before the apartment does.
    window.reset();
    win32Seams().coUninitialize();
    return EXIT_SUCCESS;
}

}  // namespace host
