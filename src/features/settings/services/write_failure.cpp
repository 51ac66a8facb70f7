#include "features/settings/services/write_failure.h"

#include "platform/tasks/task_failures.h"

namespace settings::detail {

namespace {

// A coroutine: a callback that throws before it gives its task fails as a write that fails.
QCoro::Task<> runWrite(std::function<QCoro::Task<>()> write) {
    auto running = write();
    co_await std::move(running);
}

}  // namespace

QCoro::Task<std::optional<QString>> failureOf(std::function<QCoro::Task<>()> write) {
    return platform::failureOf(runWrite(std::move(write)));
}

}  // namespace settings::detail
