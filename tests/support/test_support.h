#pragma once

#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>

#include <functional>

namespace testsupport {

// Runs the event loop until `condition` holds or `timeoutMs` passes; returns the last result.
// Objects queued for deletion (deleteLater) go on the way.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// Runs the event loop until a call queued now has run, and with it every call and event queued
// before it (queued connections, QTimer::singleShot(0), deleteLater). A test that shows that
// something does NOT happen after an operation whose effects are queued calls asks for this
// before it looks: whatever the operation queued has run by then. False only on a timeout.
bool processQueued(int timeoutMs = 5000);

// Folder for pictures and other output that a reviewer may want to look at
// (ZD_TEST_OUTPUT, else "test-output" in the working folder); created on demand.
QString outputDir();

}  // namespace testsupport
