/*
 * Maps a state to its value name behind a common prefix: loading gives "OwnerState.loading".
 */
#include "core/auth/owner_state.h"

namespace core {

QString toText(OwnerState state) {
    const char *name = "signedOut";
    // Without a default label, compilers that check enum switches can warn when a new value is not
    // handled here.
    switch (state) {
    case OwnerState::signedOut: name = "signedOut"; break;
    case OwnerState::loading: name = "loading"; break;
    case OwnerState::emailUnverified: name = "emailUnverified"; break;
    case OwnerState::notOwner: name = "notOwner"; break;
    case OwnerState::inactive: name = "inactive"; break;
    case OwnerState::noAccess: name = "noAccess"; break;
    case OwnerState::allowed: name = "allowed"; break;
    case OwnerState::loadFailed: name = "loadFailed"; break;
    }
    return QStringLiteral("OwnerState.") + QLatin1String(name);
}

}  // namespace core
