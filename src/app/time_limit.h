#pragma once

#include "app/app_error.h"
#include "platform/ui/completion.h"

#include <QtCore/QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace app {

// The failure of work that did not finish within its time limit.
class TimeLimitExceeded : public AppError {
public:
    explicit TimeLimitExceeded(std::chrono::milliseconds limit)
        : AppError(QStringLiteral("TimeoutException after %1 ms: no answer in time").arg(limit.count()), Kind::Plain) {}
};

namespace detail {

template <typename T>
struct TimeLimitState {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QPointer<platform::Completion> settled;
};

template <typename T>
QCoro::Task<void> runUnderTimeLimit(QCoro::Task<T> task, std::shared_ptr<TimeLimitState<T>> state) {
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->settled) state->settled->finish();
}

}  // namespace detail

// The outcome of `task` when it ends within `limit`, else TimeLimitExceeded. The task keeps
// running after the limit has passed; its late outcome is dropped.
template <typename T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto state = std::make_shared<detail::TimeLimitState<T>>();
    platform::Completion *settled = platform::Completion::create();
    state->settled = settled;
    detail::runUnderTimeLimit(std::move(task), state);  // starts at once and runs on by itself
    if (!state->done) co_await qCoro(settled, &platform::Completion::finished, limit);
    if (!state->done) {
        settled->deleteLater();  // nobody waits for it any more
        throw TimeLimitExceeded(limit);
    }
    if (state->error) std::rethrow_exception(state->error);
    co_return std::move(*state->value);
}

}  // namespace app
