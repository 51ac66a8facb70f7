#pragma once

#include <QtCore/QString>

namespace core {

// Where the signed-in user stands. No code depends on the order of the values.
enum class OwnerState {
    signedOut,        // nobody is signed in
    loading,          // a sign-in is being resolved
    emailUnverified,  // a password account whose address is not verified yet
    notOwner,         // no e-mail address, or no owner access document for it
    inactive,         // the owner access document is switched off
    noAccess,         // active, but no usable store
    allowed,          // active, with a store selected
    loadFailed,       // resolving the sign-in failed (OwnerSession::failure() says why); retryable
};

// "OwnerState." followed by the value's name.
QString toText(OwnerState state);

}  // namespace core
