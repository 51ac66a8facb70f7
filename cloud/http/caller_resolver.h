#pragma once

#include "cloud/auth/caller.h"

#include <QtCore/QString>

#include <functional>

namespace cloud {

// Who is asking, from the bearer token of a request (HTTP "Authorization: Bearer <token>", or
// the token a live-updates channel sends). An empty token is asked about too.
struct CallerResolution {
    Caller caller;
    QString error;  // set when the token is refused: the request answers 401 "unauthenticated"
    // Set with `error` when the accounts could not be asked (their database is away): the token
    // may be good, so the request answers 503 "unavailable" and the client keeps its session.
    bool unavailable = false;
    // Asked not to wait: the token is well signed, but its account must first be read from the
    // database. Nothing is decided; ask again where waiting is allowed (never the network thread).
    bool pending = false;
    bool ok() const { return error.isEmpty(); }
};

using CallerResolver = std::function<CallerResolution(const QString &bearerToken, bool mayWait)>;

}  // namespace cloud
