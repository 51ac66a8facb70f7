// A stand-in for the UI engine library, built as data/app.dll beside the Win32 host for its
// tests under wine. Its view is a plain child window that renders into a bitmap on every redraw
// and then fires the next-frame callback; every call of the host is written into a JSON report
// (the file named by ZD_STANDIN_REPORT, rewritten after each event). Switches in the
// environment:
//   ZD_STANDIN_FAIL=engine|view   the controller starts without an engine or without a view
//   ZD_STANDIN_PROBE=1            after the first frame, send the top-level window a message
//                                 that only the engine answers
//   ZD_STANDIN_FONT_CHANGE=1      after the first frame, post WM_FONTCHANGE to it
//   ZD_STANDIN_CLOSE=1            after the first frame, close it
#define ZD_ENGINE_BUILDING_LIBRARY
#include "host/win32/host_engine.h"
#include "stand_in_protocol.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The linker places this symbol at the base of the module it is linked into, so its address is the
// HINSTANCE of this library, not of the program that loaded it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

struct ZdPluginRegistrar {
    std::string name;
};

// Holds one waiting callback at most. It fires once: frameDrawn() clears it before calling it.
struct ZdEngine {
    ZdNextFrameCallback nextFrame = nullptr;
    void *nextFrameContext = nullptr;
};

// Owns the view window, the bitmap and the registrars. The registrars sit behind unique_ptr so
// that pointers already handed out stay valid when the vector grows.
struct ZdViewController {
    ZdEngine engine;
    // The engine member exists either way; this flag only decides whether
    // zd_view_controller_engine() gives it out.
    bool hasEngine = true;
    HWND view = nullptr;
    HBITMAP frame = nullptr;
    std::vector<std::unique_ptr<ZdPluginRegistrar>> registrars;
};

namespace {

constexpr UINT kRenderMessage = WM_APP + 1;
constexpr const wchar_t *kViewClass = L"ZentavoStandInView";

struct Report {
    std::wstring dataFolder;
    std::vector<std::string> arguments;
    int viewWidth = 0;
    int viewHeight = 0;
    std::string failure;
    std::vector<std::string> registrars;
    std::vector<std::string> registrations;
    int frames = 0;
    int topLevelShows = 0;
    // Stays -1 until a frame is drawn with a callback waiting, so "never got there" differs from
    // "no shows before it".
    int showsBeforeFirstFrame = -1;
    bool visibleAtFirstFrame = false;
    bool visibleAfterFirstFrame = false;
    bool maximisedAfterFirstFrame = false;
    bool viewFillsClientArea = false;
    bool probeAnsweredByEngine = false;
    int fontReloads = 0;
    int resyncs = 0;
    bool destroyed = false;
    std::string dpiAwareness;
};

Report g_report;
// The way to the view for the window procedure and for engine calls that receive only a ZdEngine,
// which has no link back to its controller.
ZdViewController *g_controller = nullptr;
HHOOK g_showHook = nullptr;
// Marks the first frame that had a callback waiting, which need not be the first one rendered.
bool g_afterFirstFrameDone = false;

// Gives an empty string for a variable that is unset or empty, and also for one of 1024 characters
// or more: the call then returns the size it needs instead of filling the buffer.
std::wstring environment(const wchar_t *name) {
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

bool switchOn(const wchar_t *name) { return environment(name) == L"1"; }

// The first call measures, the second fills. The length is passed explicitly, so no terminator
// ends up in the result; an empty text returns early because a length of 0 is an error to the
// conversion.
std::string utf8(const std::wstring &text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string list(const std::vector<std::string> &items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + quoted(items[i]);
    return out + "]";
}

const char *boolean(bool value) { return value ? "true" : "false"; }

// Writes the whole of g_report each time, so the file shows the state as of the last event even
// when the process ends without destroying the controller.
void writeReport() {
    const std::wstring path = environment(L"ZD_STANDIN_REPORT");
    if (path.empty()) return;
    const Report &r = g_report;
    std::string json = "{\n";
    json += "  \"dataFolder\": " + quoted(utf8(r.dataFolder)) + ",\n";
    json += "  \"arguments\": " + list(r.arguments) + ",\n";
    json += "  \"viewSize\": [" + std::to_string(r.viewWidth) + ", " + std::to_string(r.viewHeight) + "],\n";
    json += "  \"failure\": " + quoted(r.failure) + ",\n";
    json += "  \"registrars\": " + list(r.registrars) + ",\n";
    json += "  \"registrations\": " + list(r.registrations) + ",\n";
    json += "  \"frames\": " + std::to_string(r.frames) + ",\n";
    json += "  \"topLevelShows\": " + std::to_string(r.topLevelShows) + ",\n";
    json += "  \"showsBeforeFirstFrame\": " + std::to_string(r.showsBeforeFirstFrame) + ",\n";
    json += std::string("  \"visibleAtFirstFrame\": ") + boolean(r.visibleAtFirstFrame) + ",\n";
    json += std::string("  \"visibleAfterFirstFrame\": ") + boolean(r.visibleAfterFirstFrame) + ",\n";
    json += std::string("  \"maximisedAfterFirstFrame\": ") + boolean(r.maximisedAfterFirstFrame) + ",\n";
    json += std::string("  \"viewFillsClientArea\": ") + boolean(r.viewFillsClientArea) + ",\n";
    json += std::string("  \"probeAnsweredByEngine\": ") + boolean(r.probeAnsweredByEngine) + ",\n";
    json += "  \"fontReloads\": " + std::to_string(r.fontReloads) + ",\n";
    json += "  \"resyncs\": " + std::to_string(r.resyncs) + ",\n";
    json += std::string("  \"destroyed\": ") + boolean(r.destroyed) + ",\n";
    json += "  \"dpiAwareness\": " + quoted(r.dpiAwareness) + "\n}\n";
    // Opened without sharing, so nobody can open the file halfway through a write. If it cannot be
    // opened, this update is dropped and the next call writes the full state again.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, json.data(), static_cast<DWORD>(json.size()), &written, nullptr);
    CloseHandle(file);
}

bool isHostWindow(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return std::wstring(name) == L"LUMORA_RUNNER_WIN32_WINDOW";
}

// Counts every time a host window is asked to show: WM_SHOWWINDOW as it is sent, and the
// maximising of a hidden window (which wine shows without that message).
LRESULT CALLBACK watchShows(int code, WPARAM wparam, LPARAM lparam) {
    // For this hook code wparam is the window about to change and the low word of lparam is the
    // show command. Hiding and minimising are not counted.
    if (code == HCBT_MINMAX) {
        HWND window = reinterpret_cast<HWND>(wparam);
        const int command = static_cast<int>(LOWORD(lparam));
        if (isHostWindow(window) && command != SW_HIDE && command != SW_MINIMIZE) {
            ++g_report.topLevelShows;
            writeReport();
        }
    }
    // The result must be passed on: a nonzero value from a CBT hook would stop the window
    // operation.
    return CallNextHookEx(g_showHook, code, wparam, lparam);
}

std::string dpiAwarenessOfThread() {
    const DPI_AWARENESS_CONTEXT context = GetThreadDpiAwarenessContext();
    // Compared first because the plain awareness value below is per-monitor for V2 as well and
    // could not tell the two apart.
    if (AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return "PerMonitorV2";
    switch (GetAwarenessFromDpiAwarenessContext(context)) {
    case DPI_AWARENESS_UNAWARE: return "unaware";
    case DPI_AWARENESS_SYSTEM_AWARE: return "system";
    case DPI_AWARENESS_PER_MONITOR_AWARE: return "per-monitor";
    default: return "unknown";
    }
}

void render(ZdViewController *controller) {
    RECT client{};
    GetClientRect(controller->view, &client);
    HDC screen = GetDC(controller->view);
    HDC memory = CreateCompatibleDC(screen);
    if (controller->frame) DeleteObject(controller->frame);
    // Made from the window's DC because a fresh memory DC holds a monochrome bitmap and would
    // yield another. The size is at least 1 by 1, so an empty client area still gets a frame.
    controller->frame =
        CreateCompatibleBitmap(screen, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1);
    HGDIOBJ previous = SelectObject(memory, controller->frame);
    HBRUSH fill = CreateSolidBrush(RGB(15, 118, 110));
    FillRect(memory, &client, fill);
    DeleteObject(fill);
    // A bitmap can be selected into only one DC at a time, so it is released here before WM_PAINT
    // selects it again and before the next render deletes it.
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(controller->view, screen);
    ++g_report.frames;
    // Leads to a WM_PAINT that copies the new bitmap to the screen; FALSE leaves out erasing, as
    // the copy covers the client area.
    InvalidateRect(controller->view, nullptr, FALSE);
}

// True only if the view is a direct child of the top-level window and its rectangle, mapped from
// screen to client coordinates as two points, equals the client area. The width test keeps two
// empty rectangles from counting as a match.
bool viewFillsClientArea(HWND top, HWND view) {
    if (GetParent(view) != top) return false;
    RECT client{};
    GetClientRect(top, &client);
    RECT placed{};
    GetWindowRect(view, &placed);
    MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT *>(&placed), 2);
    return EqualRect(&client, &placed) && client.right > 0;
}

// The probe is sent, so its answer is known before the next report. The other two are posted and
// handled after the frame is finished, the font change ahead of the close, so it still finds the
// window.
void afterFirstFrame(HWND top) {
    if (switchOn(L"ZD_STANDIN_PROBE"))
        g_report.probeAnsweredByEngine = SendMessageW(top, standin::kProbeMessage, 0, 0) == standin::kProbeAnswer;
    if (switchOn(L"ZD_STANDIN_FONT_CHANGE")) PostMessageW(top, WM_FONTCHANGE, 0, 0);
    if (switchOn(L"ZD_STANDIN_CLOSE")) PostMessageW(top, WM_CLOSE, 0, 0);
}

void frameDrawn(ZdViewController *controller) {
    ZdEngine &engine = controller->engine;
    // A frame nobody waits for is counted by render() but leaves the first-frame measurements
    // open.
    if (!engine.nextFrame) return;
    const ZdNextFrameCallback callback = engine.nextFrame;
    // Cleared before the call so that the callback can set a new one for the following frame
    // without losing it.
    engine.nextFrame = nullptr;
    HWND top = GetAncestor(controller->view, GA_ROOT);
    const bool first = !g_afterFirstFrameDone;
    // Taken before the callback runs, so that a window shown by the callback is told apart from
    // one that was visible too early.
    if (first) {
        g_report.showsBeforeFirstFrame = g_report.topLevelShows;
        g_report.visibleAtFirstFrame = IsWindowVisible(top);
    }
    callback(engine.nextFrameContext);
    if (!first) return;
    g_afterFirstFrameDone = true;
    g_report.visibleAfterFirstFrame = IsWindowVisible(top);
    g_report.maximisedAfterFirstFrame = IsZoomed(top);
    g_report.viewFillsClientArea = viewFillsClientArea(top, controller->view);
    // Written before the switches act, so the measurements are on disk whatever the messages
    // cause; the second write adds the probe's answer.
    writeReport();
    afterFirstFrame(top);
    writeReport();
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case kRenderMessage:
        if (g_controller && g_controller->view == window) {
            render(g_controller);
            frameDrawn(g_controller);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Needed even with no frame to copy: BeginPaint validates the region, and without it
        // WM_PAINT would keep coming.
        HDC target = BeginPaint(window, &paint);
        if (g_controller && g_controller->frame) {
            HDC memory = CreateCompatibleDC(target);
            HGDIOBJ previous = SelectObject(memory, g_controller->frame);
            RECT client{};
            GetClientRect(window, &client);
            BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            SelectObject(memory, previous);
            DeleteDC(memory);
        }
        EndPaint(window, &paint);
        return 0;
    }
    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

HINSTANCE thisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace

extern "C" {

// Returns a controller even when a failure is asked for; the host learns of it from a null engine
// or a null view. Must run on the thread that makes the host window, since the show hook watches
// only the calling thread.
ZdViewController *zd_view_controller_create(int width, int height, const ZdEngineProject *project) {
    Report &r = g_report;
    // Starts the report afresh, so counts and the destroyed flag of an earlier controller do not
    // carry over.
    r = Report{};
    r.dataFolder = project->dataFolder ? project->dataFolder : L"";
    for (int i = 0; i < project->argumentCount; ++i) r.arguments.push_back(project->arguments[i]);
    r.viewWidth = width;
    r.viewHeight = height;
    r.failure = utf8(environment(L"ZD_STANDIN_FAIL"));
    r.dpiAwareness = dpiAwarenessOfThread();
    g_afterFirstFrameDone = false;
    if (!g_showHook) g_showHook = SetWindowsHookExW(WH_CBT, &watchShows, nullptr, GetCurrentThreadId());

    auto *controller = new ZdViewController;
    g_controller = controller;
    controller->hasEngine = r.failure != "engine";
    if (r.failure != "view") {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = &viewProcedure;
        viewClass.hInstance = thisModule();
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        // For a second controller this registration fails and the class from the first one is
        // used.
        RegisterClassW(&viewClass);
        // The view starts under the message-only parent and is not on screen until the host moves
        // it into its own window, which viewFillsClientArea() checks later.
        controller->view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                                           nullptr, thisModule(), nullptr);
        // The engine draws its first frame on its own, whether anyone waits for it or not.
        if (controller->view) PostMessageW(controller->view, kRenderMessage, 0, 0);
    }
    writeReport();
    return controller;
}

// Accepts null. The view goes first, while the controller and the bitmap its window procedure uses
// still exist.
void zd_view_controller_destroy(ZdViewController *controller) {
    if (!controller) return;
    if (controller->view) DestroyWindow(controller->view);
    if (controller->frame) DeleteObject(controller->frame);
    if (g_controller == controller) g_controller = nullptr;
    delete controller;
    if (g_showHook) {
        UnhookWindowsHookEx(g_showHook);
        g_showHook = nullptr;
    }
    g_report.destroyed = true;
    writeReport();
}

ZdEngine *zd_view_controller_engine(ZdViewController *controller) {
    return controller && controller->hasEngine ? &controller->engine : nullptr;
}

HWND zd_view_controller_view_window(ZdViewController *controller) { return controller ? controller->view : nullptr; }

// FALSE leaves the message to the caller, and the result is written only together with TRUE.
BOOL zd_view_controller_handle_top_level_message(ZdViewController *, HWND, UINT message, WPARAM, LPARAM,
                                                 LRESULT *result) {
    if (message != standin::kProbeMessage) return FALSE;
    *result = standin::kProbeAnswer;
    return TRUE;
}

void zd_engine_reload_system_fonts(ZdEngine *) {
    ++g_report.fontReloads;
    writeReport();
}

// Replaces a callback still waiting, and asks for no frame itself: it fires with the next one
// drawn.
void zd_engine_set_next_frame_callback(ZdEngine *engine, ZdNextFrameCallback callback, void *context) {
    engine->nextFrame = callback;
    engine->nextFrameContext = context;
}

// Only posts the request, so the frame comes when the caller is back in its message loop; two
// requests give two frames.
void zd_engine_force_redraw(ZdEngine *) {
    if (g_controller && g_controller->view) PostMessageW(g_controller->view, kRenderMessage, 0, 0);
}

// The controller owns the registrar, so the pointer is valid until the controller is destroyed.
// The name reaches the file with the next report written, such as the one in zd_plugin_register().
ZdPluginRegistrar *zd_engine_plugin_registrar(ZdEngine *, const char *registrationName) {
    g_report.registrars.push_back(registrationName);
    if (!g_controller) return nullptr;
    g_controller->registrars.push_back(std::make_unique<ZdPluginRegistrar>(ZdPluginRegistrar{registrationName}));
    return g_controller->registrars.back().get();
}

void zd_plugin_register(ZdPluginRegistrar *registrar) {
    // A null registrar is recorded under a name of its own, so a failed lookup shows up in the
    // report.
    g_report.registrations.push_back(registrar ? registrar->name : std::string("(no registrar)"));
    writeReport();
}

void zd_engine_resync_output_streams() {
    ++g_report.resyncs;
    writeReport();
}

}  // extern "C"
