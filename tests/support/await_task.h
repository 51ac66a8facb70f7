#pragma once

// The one way a test waits for a coroutine: testsupport::await(task) runs the event loop until
// the task ends and hands back its result, or rethrows its exception; std::runtime_error when
// it has not ended within `timeoutMs`. (QCoro::waitFor of QCoro 0.8 never returns when the task
// throws, and a hung task would hang the test: use this instead.)

#include <QCoro/QCoroTask>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace testsupport {

namespace awaiting {

template <class T>
struct AwaitState {
    using Held = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Held> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
};

template <class T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->result.emplace();
        } else {
            state->result.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

}  // namespace awaiting

template <class T>
T await(QCoro::Task<T> task, int timeoutMs = 30000) {
    auto state = std::make_shared<awaiting::AwaitState<T>>();
    awaiting::runInto<T>(std::move(task), state);
    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state->loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        state->loop.exec();
    }
    if (!state->done) throw std::runtime_error("testsupport::await: the task did not finish in time");
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->result);
}

}  // namespace testsupport
