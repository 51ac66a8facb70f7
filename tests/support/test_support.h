#pragma once

#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>

#include <functional>

namespace testsupport {

// Runs the event loop until `condition` holds or `timeoutMs` passes; returns the last result.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// Folder for pictures and other output that a reviewer may want to look at
// (ZD_TEST_OUTPUT, else "test-output" in the working folder); created on demand.
QString outputDir();

}  // namespace testsupport
