/*
 * Windows enters the program here; RunDesk's result becomes the exit code.
 */
#include "host/win32/run_desk.h"

#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int) { return host::RunDesk(); }
