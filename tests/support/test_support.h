#pragma once

#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>

#include <functional>

namespace docs {
class Firestore;
}
namespace platform {
class AppLifecycle;
class AuthClient;
}  // namespace platform

namespace testsupport {

// Runs the event loop until `condition` holds or `timeoutMs` passes; returns the last result.
// Objects queued for deletion (deleteLater) go on the way.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// Runs the event loop until a call queued now has run, and with it every call and event queued
// before it (queued connections, QTimer::singleShot(0), deleteLater). A test that shows that
// something does NOT happen after an operation whose effects are queued calls asks for this
// before it looks: whatever the operation queued has run by then. False only on a timeout.
bool processQueued(int timeoutMs = 5000);

// Waits until neither the documents client, nor the authentication client (when given), nor a
// server function call or upload (platform::HttpClient) has a request open: everything asked of
// the backend so far has been answered, and the code that asked has gone on with the answer (a
// further request it makes keeps the wait going). What the code does with answers has then
// happened; what it never asked for will not. Live-update channels are not requests and do not
// count.
bool waitForRequests(const docs::Firestore &firestore, const platform::AuthClient *auth, int timeoutMs = 10000);

// After an operation that should change nothing more (a cancelled dialog, a refused write):
// runs what it queued, waits for the requests that started (waitForRequests) and runs what
// their answers queued. Whatever the operation was going to do has happened by then.
bool settle(const docs::Firestore &firestore, const platform::AuthClient *auth, int timeoutMs = 10000);

// The application goes to the background and comes back: one resume of `lifecycle`.
void resume(platform::AppLifecycle &lifecycle);

// The rows of a test shown in both looks: a column "dark" (bool), rows "light" and "dark".
void addLookRows();

// Folder for pictures and other output that a reviewer may want to look at
// (ZD_TEST_OUTPUT, else "test-output" in the working folder); created on demand.
QString outputDir();

}  // namespace testsupport
