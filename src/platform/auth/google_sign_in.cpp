/*
 * Gives both account calls the same immediate failure; the co_return after each throw makes the
 * function a coroutine, so the exception reaches the awaiting caller through the task.
 */
#include "platform/auth/google_sign_in.h"

#include "platform/auth/auth_exception.h"

namespace platform {

namespace {
AuthException unavailable(const char *method) {
    return AuthException(
        QStringLiteral("unavailable"),
        QStringLiteral("Google sign-in is not available on this platform (%1).").arg(QLatin1String(method)));
}
}  // namespace

QCoro::Task<> GoogleSignIn::disconnect() {
    throw unavailable("disconnect");
    co_return;
}

QCoro::Task<> GoogleSignIn::signOut() {
    throw unavailable("signOut");
    co_return;
}

}  // namespace platform
