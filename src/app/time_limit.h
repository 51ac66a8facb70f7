#pragma once

#include "platform/ui/change_notifier.h"
#include "shared/base/app_error.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace app {

// The failure of work that did not finish within its time limit.
class TimeLimitExceeded : public base::AppError {
public:
    explicit TimeLimitExceeded(std::chrono::milliseconds limit)
        : base::AppError(QStringLiteral("TimeoutException after %1 ms: no answer in time").arg(limit.count()),
                         Kind::Plain) {}
};

namespace detail {

template <typename T>
struct TimeLimitState {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

// The object the waiting side hears the outcome through. Both sides hold it and it goes with
// deleteLater() once neither needs it: the waiting side is resumed by a queued call on it, which
// a deletion before delivery would drop (and leave the waiting side hanging for ever).
using TimeLimitSignal = std::shared_ptr<platform::ChangeNotifier>;
inline TimeLimitSignal makeTimeLimitSignal() {
    return TimeLimitSignal(new platform::ChangeNotifier, [](platform::ChangeNotifier *n) { n->deleteLater(); });
}

template <typename T>
QCoro::Task<void> runUnderTimeLimit(QCoro::Task<T> task, std::shared_ptr<TimeLimitState<T>> state,
                                    TimeLimitSignal settled) {
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    settled->notifyListeners();
}

}  // namespace detail

// The outcome of `task` when it ends within `limit`, else TimeLimitExceeded. The task keeps
// running after the limit has passed; its late outcome is dropped.
template <typename T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto state = std::make_shared<detail::TimeLimitState<T>>();
    const detail::TimeLimitSignal settled = detail::makeTimeLimitSignal();
    detail::runUnderTimeLimit(std::move(task), state, settled);  // starts at once and runs on by itself
    if (!state->done) co_await qCoro(settled.get(), &platform::ChangeNotifier::changed, limit);
    if (!state->done) throw TimeLimitExceeded(limit);
    if (state->error) std::rethrow_exception(state->error);
    co_return std::move(*state->value);
}

}  // namespace app
