/*
 * Carries a signal from its handler to the Qt event loop through a socket pair. The handler writes
 * a byte to one end, and a notifier on the other end runs the callback as ordinary code. On
 * platforms other than Unix both functions do nothing.
 */
#include "shared/base/quit_on_signal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#endif

namespace base {

namespace {
#ifdef Q_OS_UNIX
int g_fds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] auto n = ::write(g_fds[0], &byte, 1);
}
#endif
}  // namespace

void QuitOnSignal::install() {
#ifdef Q_OS_UNIX
    // Makes repeated calls harmless, which connect() relies on.
    if (g_fds[0] != -1) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
#endif
}

void QuitOnSignal::connect(QObject *context, std::function<void()> handler) {
#ifdef Q_OS_UNIX
    install();
    if (g_fds[1] == -1) return;
    // The context owns the notifier, so delivery stops when it is destroyed.
    auto *notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler] {
        char buf[16];
        // Reads up to 16 waiting bytes at once, so several quick signals can lead to a single
        // callback.
        [[maybe_unused]] auto n = ::read(g_fds[1], buf, sizeof buf);
        if (handler) handler();
        else QCoreApplication::quit();
    });
#else
    Q_UNUSED(context);
    Q_UNUSED(handler);
#endif
}

}  // namespace base
