// The Win32 layer of the host under wine: text and argument conversion, the window's DPI
// scaling, its messages, focus, title-bar theme and class lifetime, the program's COM apartment
// and its resources.
//
//   tst_win32_host window                 the window and the conversions
//   tst_win32_host program                the program's whole run in this process, over the
//                                         stand-in engine in "data" beside this test
//   tst_win32_host resources <program>    the version, icon and manifest of <program>
//   tst_win32_host display                whether wine can make a window here
#include "host/win32/run_desk.h"
#include "host/win32/win32_seams.h"
#include "host/win32/win32_utils.h"
#include "host/win32/win32_window.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Summed over the whole run; wmain() turns it into the exit code.
int g_failures = 0;

// Counts and prints a failure but does not stop the test, so code that depends on the checked
// value needs its own guard, as programResources() has for the module.
bool check(bool ok, const char *what, const std::string &detail, int line) {
    if (!ok) {
        ++g_failures;
        std::printf("FAIL line %d: %s %s\n", line, what, detail.c_str());
    }
    return ok;
}
// Macros, so that the text of the condition and the line of the caller are printed. A comma inside
// braces would split the argument, so such a condition needs parentheses around the braced part.
#define CHECK(condition) check((condition), #condition, std::string(), __LINE__)
#define CHECK_DETAIL(condition, detail) check((condition), #condition, (detail), __LINE__)

std::string describe(const RECT &r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

bool same(const RECT &a, const RECT &b) { return EqualRect(&a, &b) != 0; }

RECT windowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Stand-ins for the system calls whose effect wine does not show; the focus is recorded and
// then given as asked.
struct FakeSystem {
    // The state is static because the seams are plain function pointers, which carry no object.
    // The constructor resets it, so nothing recorded by one test is seen by the next.
    static inline UINT dpi = 96;
    static inline HMONITOR askedMonitor = nullptr;
    struct AttributeCall {
        HWND window;
        DWORD attribute;
        BOOL value;
    };
    static inline std::vector<AttributeCall> attributeCalls;
    static inline std::vector<HWND> focusCalls;

    static UINT dpiForMonitor(HMONITOR monitor) {
        askedMonitor = monitor;
        return dpi;
    }
    static HRESULT WINAPI setWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
        // The system is not called, only the arguments are kept. A value of another size than BOOL
        // is recorded as -1, which matches neither TRUE nor FALSE.
        attributeCalls.push_back({window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1});
        return S_OK;
    }
    static HWND WINAPI setFocus(HWND window) {
        focusCalls.push_back(window);
        return SetFocus(window);
    }
    FakeSystem() {
        dpi = 96;
        askedMonitor = nullptr;
        attributeCalls.clear();
        focusCalls.clear();
        // Starting from the defaults keeps the real call behind each seam not replaced here. The
        // tests declare the FakeSystem before their window, so the window is destroyed while the
        // replacements are still in place.
        host::Win32Seams seams = host::defaultWin32Seams();
        seams.setWindowAttribute = &setWindowAttribute;
        seams.dpiForMonitor = &dpiForMonitor;
        seams.setFocus = &setFocus;
        host::win32Seams() = seams;
    }
    ~FakeSystem() { host::win32Seams() = host::defaultWin32Seams(); }
};

constexpr const wchar_t *kThemeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets the user's "AppsUseLightTheme" (or removes it) for one test.
void setAppsUseLightTheme(const DWORD *value) {
    // Removing a value that is not there returns an error, which is ignored: the wanted state is
    // reached either way.
    if (value) RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, value, sizeof(*value));
    else RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
}

// Asks for the class itself, so it can tell whether the class is registered when no window exists.
bool classRegistered() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), host::Win32Window::kWindowClassName, &info) != 0;
}

void utf8FromUtf16() {
    struct Row {
        const char *name;
        const wchar_t *input;
        std::string expected;
    };
    // The surrogates D83D DE00 combine to U+1F600, four bytes in UTF-8. A lone surrogate empties
    // the whole result instead of dropping one character. The expected strings are split because a
    // hex escape takes in as many hex digits as follow, and the letter "a" is one.
    const Row rows[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"letters outside ASCII", L"\u010Ca\u010Dak",
         "\xC4\x8C"
         "a"
         "\xC4\x8D"
         "ak"},
        {"a pair beyond the BMP", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"a lone surrogate", L"a\xD800z", ""},
    };
    for (const Row &row : rows) CHECK_DETAIL(host::Utf8FromUtf16(row.input) == row.expected, row.name);
}

void argumentsAfterTheProgramPath() {
    struct Row {
        const wchar_t *commandLine;
        std::vector<std::string> expected;
    };
    // Quotes group words and are removed, a quoted program path with spaces counts as one item,
    // and an argument of two bare quotes is kept as an empty string.
    const Row rows[] = {
        {L"prog.exe a \"b c\"", {"a", "b c"}},
        {L"\"C:\\Program Files\\Zentavo Desk\\prog.exe\"", {}},
        {L"prog.exe \u010Ca\u010Dak \"\"",
         {"\xC4\x8C"
          "a"
          "\xC4\x8D"
          "ak",
          ""}},
    };
    for (const Row &row : rows) {
        const std::vector<std::string> got = host::detail::argumentsOfCommandLine(row.commandLine);
        std::string shown;
        for (const std::string &a : got) shown += "[" + a + "]";
        CHECK_DETAIL(got == row.expected, shown);
    }
}

void createScalesToTheMonitorDpiAndStaysHidden() {
    struct Row {
        UINT dpi;
        RECT expected;
    };
    // A RECT holds edges, not a size: at 144 DPI the factor is 1.5, so the left edge is 15 and the
    // right one 15 + 1920 = 1935. At 120 DPI the origin 12.5 is cut to 12. At 96 DPI the right
    // edge is 10 + 1280 = 1290.
    const Row rows[] = {
        {144, {15, 15, 15 + 1920, 15 + 1080}}, {120, {12, 12, 12 + 1600, 12 + 900}}, {96, {10, 10, 1290, 730}}};
    for (const Row &row : rows) {
        FakeSystem system;
        FakeSystem::dpi = row.dpi;
        host::Win32Window window;
        CHECK(window.Create(L"zentavodesk", {10, 10}, {1280, 720}));
        CHECK(window.GetHandle() != nullptr);
        // The DPI must come from the monitor nearest to the origin as requested, before any
        // scaling.
        CHECK(FakeSystem::askedMonitor == MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST));
        CHECK_DETAIL(same(windowRect(window.GetHandle()), row.expected), describe(windowRect(window.GetHandle())));
        CHECK(!IsWindowVisible(window.GetHandle()));
        wchar_t title[32] = {};
        GetWindowTextW(window.GetHandle(), title, 32);
        CHECK(std::wstring(title) == L"zentavodesk");
    }
}

// Create on an object that already has a window replaces that window, so a handle taken earlier is
// dead afterwards.
void aSecondCreateDestroysTheFirstWindow() {
    FakeSystem system;
    host::Win32Window window;
    CHECK(window.Create(L"first", {10, 10}, {640, 480}));
    HWND first = window.GetHandle();
    CHECK(window.Create(L"second", {20, 20}, {640, 480}));
    CHECK(!IsWindow(first));
    CHECK(IsWindow(window.GetHandle()));
    CHECK(window.GetHandle() != first);
}

void dpiChangeTakesTheSuggestedRectangle() {
    FakeSystem system;
    host::Win32Window window;
    CHECK(window.Create(L"w", {10, 10}, {1280, 720}));
    // The message carries the new DPI in wparam and a pointer to this rectangle in lparam. It is
    // already scaled and must be used as it stands: scaling its width again by 1.25 would give
    // 2000 instead of 1600.
    RECT suggested{40, 30, 40 + 1600, 30 + 900};
    SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    CHECK_DETAIL(same(windowRect(window.GetHandle()), suggested), describe(windowRect(window.GetHandle())));
}

void theChildFillsTheClientAreaWhenTheWindowChangesSize() {
    FakeSystem system;
    host::Win32Window window;
    CHECK(window.Create(L"w", {10, 10}, {800, 600}));
    // Made 10 by 10 on purpose, so it can fill the client area only if the window resizes it.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.GetHandle(), nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    window.SetChildContent(child);
    CHECK(GetParent(child) == window.GetHandle());
    // One size larger and one smaller than the first 800 by 600, so both growing and shrinking are
    // covered.
    for (const SIZE size : {SIZE{1024, 700}, SIZE{500, 400}}) {
        SetWindowPos(window.GetHandle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        RECT client = window.GetClientArea();
        RECT placed = windowRect(child);
        MapWindowPoints(HWND_DESKTOP, window.GetHandle(), reinterpret_cast<POINT *>(&placed), 2);
        // The child's rectangle was mapped from screen to client coordinates above, so the two can
        // be compared directly; the width test rules out a match of two empty areas.
        CHECK_DETAIL(same(placed, client) && client.right > 0, describe(placed) + " in " + describe(client));
    }
}

// Every focus given since the last look went to `view` (and there was one); forgets them.
bool focusWentOnlyTo(HWND view) {
    // Copied and cleared before judging, so a failed look leaves nothing behind for the next one.
    // No call at all counts as a failure.
    const std::vector<HWND> calls = FakeSystem::focusCalls;
    FakeSystem::focusCalls.clear();
    if (calls.empty()) return false;
    for (HWND window : calls)
        if (window != view) return false;
    return true;
}

void theViewHasTheFocusWhenTheWindowIsActivated() {
    FakeSystem system;
    host::Win32Window window;
    CHECK(window.Create(L"w", {10, 10}, {640, 480}));
    // Without a view there is nobody to give it to.
    SendMessageW(window.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK(FakeSystem::focusCalls.empty());
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.GetHandle(), nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    // Given once the view is in place (the system may activate the window on the way, which
    // gives it again).
    window.SetChildContent(child);
    CHECK(focusWentOnlyTo(child));
    // Activated by the keyboard or by a click, the window hands the focus on to the view.
    for (const WPARAM state : {WPARAM(WA_ACTIVE), WPARAM(WA_CLICKACTIVE)}) {
        // Sent rather than posted, so the focus calls it causes are recorded before the check on
        // the next line.
        SendMessageW(window.GetHandle(), WM_ACTIVATE, state, 0);
        CHECK_DETAIL(focusWentOnlyTo(child), state == WA_ACTIVE ? "active" : "click active");
    }
}

void titleBarFollowsTheApplicationTheme() {
    struct Row {
        const char *name;
        bool present;
        DWORD value;
        int expected;  // -1: no call
    };
    const Row rows[] = {
        {"dark applications", true, 0, TRUE}, {"light applications", true, 1, FALSE}, {"no value", false, 0, -1}};
    for (const Row &row : rows) {
        FakeSystem system;
        // Set before the window is made, because the first of the two expected calls happens
        // during creation.
        setAppsUseLightTheme(row.present ? &row.value : nullptr);
        host::Win32Window window;
        CHECK(window.Create(L"w", {10, 10}, {640, 480}));
        SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        // Once when the window is made, once on the colour change.
        const std::size_t expectedCalls = row.expected < 0 ? 0 : 2;
        CHECK_DETAIL(FakeSystem::attributeCalls.size() == expectedCalls, row.name);
        // With no value there are no calls and the loop checks nothing; the count above is what
        // covers that row.
        for (const FakeSystem::AttributeCall &call : FakeSystem::attributeCalls) {
            CHECK_DETAIL(call.window == window.GetHandle(), row.name);
            CHECK_DETAIL(call.attribute == 20, row.name);
            CHECK_DETAIL(call.value == row.expected, row.name);
        }
    }
    // The registry outlives this process, so the value must not stay behind for a later run.
    setAppsUseLightTheme(nullptr);
}

void theClassLivesAsLongAsAWindowObject() {
    FakeSystem system;
    auto window = std::make_unique<host::Win32Window>();
    CHECK(window->Create(L"w", {10, 10}, {640, 480}));
    CHECK(classRegistered());
    // The user closes the window: it goes, the class stays while the object lives.
    SendMessageW(window->GetHandle(), WM_CLOSE, 0, 0);
    // Closing must also clear the stored handle, so that the object does not hold on to a
    // destroyed window.
    CHECK(window->GetHandle() == nullptr);
    CHECK(classRegistered());
    // This object never creates a window. The class must still outlast the reset of the first one,
    // which shows that objects are counted, not windows.
    auto other = std::make_unique<host::Win32Window>();
    window.reset();
    CHECK(classRegistered());
    other.reset();
    // The last object is gone, so the class must be too. This also needs every window object of
    // the earlier tests in this process to have been destroyed.
    CHECK(!classRegistered());
    // A later window registers it again.
    host::Win32Window again;
    CHECK(again.Create(L"w", {10, 10}, {640, 480}));
    CHECK(classRegistered());
}

void closingEndsTheMessageLoopOnlyWhenAsked() {
    for (const bool quitOnClose : {true, false}) {
        FakeSystem system;
        host::Win32Window window;
        CHECK(window.Create(L"w", {10, 10}, {640, 480}));
        window.SetQuitOnClose(quitOnClose);
        SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
        MSG message;
        // PeekMessageW hands out WM_QUIT like any other message. Draining the queue to its end
        // also keeps the quit of the first round from being seen in the second.
        bool quit = false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) quit = quit || message.message == WM_QUIT;
        CHECK_DETAIL(quit == quitOnClose, quitOnClose ? "quit on close" : "no quit");
    }
}

// The COM calls of the program's run, each with whether a host window existed at that moment.
struct ComRecorder {
    static inline std::vector<std::string> calls;

    // This process's own: the other tests' programs run beside it on the same desktop.
    static BOOL CALLBACK countHostWindow(HWND window, LPARAM count) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (process == GetCurrentProcessId() && std::wstring(name) == host::Win32Window::kWindowClassName)
            ++*reinterpret_cast<int *>(count);
        // TRUE goes on with the enumeration; FALSE would stop it at this window.
        return TRUE;
    }
    // EnumWindows visits hidden top-level windows too, so a host window counts from its creation,
    // not only once it is shown.
    static std::string windows() {
        int count = 0;
        EnumWindows(&countHostWindow, reinterpret_cast<LPARAM>(&count));
        return count > 0 ? "a window" : "no window";
    }
    static HRESULT WINAPI coInitializeEx(LPVOID reserved, DWORD apartment) {
        // Compared for equality, so an extra flag beside the apartment-threaded one is reported as
        // another apartment.
        const bool singleThreaded = reserved == nullptr && apartment == COINIT_APARTMENTTHREADED;
        calls.push_back(std::string("enter ") + (singleThreaded ? "STA" : "another apartment") + " with " + windows());
        return CoInitializeEx(reserved, apartment);
    }
    static void WINAPI coUninitialize() {
        // Noted before the real call, so the entry tells whether the window was already gone when
        // the apartment was left.
        calls.push_back("leave with " + windows());
        CoUninitialize();
    }
    // Replaces only the two COM calls, and both replacements pass on to the real ones, so the
    // program still runs in a real apartment.
    ComRecorder() {
        calls.clear();
        host::Win32Seams seams = host::defaultWin32Seams();
        seams.coInitializeEx = &coInitializeEx;
        seams.coUninitialize = &coUninitialize;
        host::win32Seams() = seams;
    }
    ~ComRecorder() { host::win32Seams() = host::defaultWin32Seams(); }
};

void theProgramRunsInsideOneComApartment() {
    ComRecorder recorder;
    // The stand-in engine closes the window after its first frame.
    SetEnvironmentVariableW(L"ZD_STANDIN_CLOSE", L"1");
    // Runs the host in this process, so the recorder sees its COM calls and the engine library
    // reads the variable set above. It returns after the window has closed; the variable is then
    // removed, as it belongs to the whole process.
    const int exitCode = host::RunDesk();
    SetEnvironmentVariableW(L"ZD_STANDIN_CLOSE", nullptr);
    CHECK_DETAIL(exitCode == 0, std::to_string(exitCode));
    // Entered before the window is made, left once it and the engine are gone.
    std::string shown;
    for (const std::string &call : ComRecorder::calls) shown += "[" + call + "]";
    // The exact list also shows that there was one entry and one exit: a second apartment would
    // add items.
    CHECK_DETAIL(ComRecorder::calls == (std::vector<std::string>{"enter STA with no window", "leave with no window"}),
                 shown);
}

// The path names the string table by language 0409 and code page 04e4, which is 1252 in decimal,
// the same pair the Translation check expects. A missing string gives "(none)", so the comparison
// fails with readable output. The result is a copy and does not depend on the info block.
std::wstring versionString(const std::vector<char> &info, const wchar_t *name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value) return L"(none)";
    return static_cast<const wchar_t *>(value);
}

std::string narrow(const std::wstring &text) { return host::Utf8FromUtf16(text.c_str()); }

void programResources(const std::wstring &program) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    CHECK(size > 0);
    std::vector<char> info(size);
    CHECK(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
    // The empty wide literal joins with the macro's literal and makes the whole string wide.
    const std::wstring version = L"" ZD_EXPECTED_VERSION;
    CHECK_DETAIL(versionString(info, L"ProductVersion") == version, narrow(versionString(info, L"ProductVersion")));
    CHECK(versionString(info, L"FileVersion") == version);
    for (const wchar_t *name : {L"ProductName", L"FileDescription", L"InternalName"})
        CHECK_DETAIL(versionString(info, name) == L"Zentavo Desk", narrow(name));
    CHECK(versionString(info, L"OriginalFilename") == L"Zentavo Desk.exe");
    void *translation = nullptr;
    UINT length = 0;
    // One pair of language and code page is two WORDs, hence at least 4 bytes.
    CHECK(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &translation, &length) && length >= 4);
    if (translation) {
        const WORD *pair = static_cast<const WORD *>(translation);
        CHECK(pair[0] == 0x0409 && pair[1] == 1252);
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed);
    if (fixed) {
        CHECK(fixed->dwProductVersionMS == MAKELONG(ZD_EXPECTED_MINOR, ZD_EXPECTED_MAJOR));
        CHECK(fixed->dwProductVersionLS == MAKELONG(ZD_EXPECTED_BUILD, ZD_EXPECTED_PATCH));
        CHECK(fixed->dwFileVersionMS == fixed->dwProductVersionMS &&
              fixed->dwFileVersionLS == fixed->dwProductVersionLS);
    }

    // Mapped as data only, so the program's resources can be read without running its code.
    HMODULE module =
        LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    if (!module) return;
    // The icon group 101: one 256 x 256 image (0 stands for 256) of 32 bits.
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    CHECK(group != nullptr);
    if (group) {
        const auto *bytes = static_cast<const unsigned char *>(LockResource(LoadResource(module, group)));
        // An icon group starts with three WORDs, the third being the count, so the count is at
        // byte 4 and the first entry at byte 6. Within an entry, bytes 0 and 1 are width and
        // height and the WORD at 6 is the bit depth.
        const WORD count = bytes ? *reinterpret_cast<const WORD *>(bytes + 4) : 0;
        CHECK(count == 1);
        if (count == 1) {
            const unsigned char *entry = bytes + 6;
            CHECK(entry[0] == 0 && entry[1] == 0);
            CHECK(*reinterpret_cast<const WORD *>(entry + 6) == 32);
        }
    }
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(manifest != nullptr);
    if (manifest) {
        const char *text = static_cast<const char *>(LockResource(LoadResource(module, manifest)));
        // Resource data has no terminating zero, so its length must come from SizeofResource.
        const std::string xml(text, SizeofResource(module, manifest));
        // Searched as plain text, not parsed, so the quoting and spacing in the manifest matter
        // here.
        for (const char *wanted : {">PerMonitorV2</dpiAwareness>", "level=\"asInvoker\"", "uiAccess=\"false\"",
                                   "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            CHECK_DETAIL(xml.find(wanted) != std::string::npos, wanted);
    }
    // The resource pointers lead into the mapped module, so it is released only after the last of
    // them has been read.
    FreeLibrary(module);
}

}  // namespace

// Runs one group per process. The exit code is 0 when the checks passed, 1 when at least one
// failed and 2 for a wrong call, which includes "resources" without a program.
int wmain(int argc, wchar_t **argv) {
    const std::wstring group = argc > 1 ? argv[1] : L"";
    if (group == L"window") {
        utf8FromUtf16();
        argumentsAfterTheProgramPath();
        createScalesToTheMonitorDpiAndStaysHidden();
        aSecondCreateDestroysTheFirstWindow();
        dpiChangeTakesTheSuggestedRectangle();
        theChildFillsTheClientAreaWhenTheWindowChangesSize();
        theViewHasTheFocusWhenTheWindowIsActivated();
        titleBarFollowsTheApplicationTheme();
        theClassLivesAsLongAsAWindowObject();
        closingEndsTheMessageLoopOnlyWhenAsked();
    } else if (group == L"program") {
        theProgramRunsInsideOneComApartment();
    } else if (group == L"display") {
        // Whether this wine can make a window at all.
        HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        CHECK(probe != nullptr);
        if (probe) DestroyWindow(probe);
    } else if (group == L"resources" && argc > 2) {
        programResources(argv[2]);
    } else {
        std::printf("usage: tst_win32_host window | program | display | resources <program>\n");
        return 2;
    }
    std::printf("%s: %d failure(s)\n", narrow(group).c_str(), g_failures);
    return g_failures == 0 ? 0 : 1;
}
