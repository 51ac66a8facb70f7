#pragma once

#include "app/windows_update_exception.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace gatestest {

// How a task ended, sorted by the kind of failure the gates tell apart.
struct Outcome {
    bool done = false;
    std::optional<QString> updateError;  // a WindowsUpdateException's message
    std::optional<QString> otherError;   // any other failure's text (running out of time too)
    bool failed() const { return updateError || otherError; }
};

// Waits for `task` (testsupport::await) and keeps how it ended.
inline std::shared_ptr<Outcome> outcomeOf(QCoro::Task<void> task, int timeoutMs) {
    auto out = std::make_shared<Outcome>();
    try {
        testsupport::await(std::move(task), timeoutMs);
    } catch (const app::WindowsUpdateException &e) {
        out->updateError = e.message();
    } catch (const std::exception &e) {
        out->otherError = base::AppError::textOf(e);
    }
    out->done = true;
    return out;
}

}  // namespace gatestest
