#pragma once

#include <functional>

class QObject;

namespace base {

// Turns SIGINT and SIGTERM into a call on the event loop, so a program stops the way it stops
// when its window closes (state saved, exit code 0). Install it first thing in main(): a signal
// that arrives before the event loop runs is kept and handled once the loop starts.
class QuitOnSignal {
public:
    // Blocks the default handlers and records signals from now on.
    static void install();
    // Starts delivering recorded signals to `onSignal` on the event loop of `context`
    // (default: QCoreApplication::quit()). Needs a QCoreApplication.
    static void connect(QObject *context, std::function<void()> onSignal = {});
};

}  // namespace base
