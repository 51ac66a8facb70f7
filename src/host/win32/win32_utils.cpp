/*
 * Gives the process a console when it has none and turns Windows' UTF-16 command line into UTF-8
 * arguments. The conversion reports bad text as an empty string instead of failing.
 */
#include "host/win32/win32_utils.h"

#include "host/host_rules.h"
#include "host/win32/engine_library.h"

#include <windows.h>

#include <shellapi.h>

#include <io.h>
#include <cstdio>
#include <cwchar>
#include <iostream>

namespace host {

void CreateAndAttachConsole() {
    // Fails when the process already has a console; the streams then stay as they are.
    if (!AllocConsole()) return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) dup2(fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) dup2(fileno(stdout), 2);
    std::ios::sync_with_stdio();
    noteConsoleOpened();
}

std::vector<std::string> GetCommandLineArguments() { return detail::argumentsOfCommandLine(GetCommandLineW()); }

std::string Utf8FromUtf16(const wchar_t *utf16) {
    if (!utf16) return {};
    const int withTerminator =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
    // 0 when the text is not valid UTF-16.
    const int length = withTerminator - 1;
    // Invalid text gives 0 - 1 = -1 and empty text 1 - 1 = 0; both end here. For "é" the count is
    // 3 with the terminator, so length is 2.
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    // Passing the length without the terminator makes the output fill the buffer exactly, with no
    // stray null at its end.
    const int converted =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, static_cast<int>(std::wcslen(utf16)), utf8.data(),
                            length, nullptr, nullptr);
    if (converted == 0) return {};
    return utf8;
}

namespace detail {

std::vector<std::string> argumentsOfCommandLine(const wchar_t *commandLine) {
    int count = 0;
    wchar_t **split = CommandLineToArgvW(commandLine, &count);
    if (!split) return {};
    std::vector<std::string> all;
    all.reserve(static_cast<std::size_t>(count));
    // An argument that cannot be converted becomes "" but keeps its place, so the later ones do
    // not shift.
    for (int i = 0; i < count; ++i) all.push_back(Utf8FromUtf16(split[i]));
    // The array and its strings are one allocation, so one LocalFree releases both.
    LocalFree(split);
    return argumentsAfterProgram(std::move(all));
}

}  // namespace detail

}  // namespace host
