#pragma once

#include <string>
#include <vector>

namespace host {

// Opens a console of the process's own and points standard output and error at it (for a run
// under a debugger without a console to attach to).
void CreateAndAttachConsole();

// The program's command-line arguments after the program path, as UTF-8.
std::vector<std::string> GetCommandLineArguments();

// `utf16` as UTF-8; "" for null and for text that is not valid UTF-16 (a lone surrogate).
std::string Utf8FromUtf16(const wchar_t *utf16);

namespace detail {
// The arguments of a whole command line, split by the system's rules.
std::vector<std::string> argumentsOfCommandLine(const wchar_t *commandLine);
}  // namespace detail

}  // namespace host
