#pragma once

// What becomes of a task's failure: the text a user is shown, or a line in the log when nobody
// waits for the task.

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace platform {

// The shown text of a failure (base::AppError::textOf for a std::exception); `fallback` when
// what was thrown is no std::exception.
QString errorText(std::exception_ptr error, const QString &fallback);

// Awaits `task`: none when it succeeds, else its failure's shown text (base::AppError::textOf).
// What is no std::exception passes through.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task);

// Starts `task` and lets it run on its own: nobody awaits it, so its failure is logged as
// "<what> failed: <text>" instead of vanishing with the task.
void startDetached(QCoro::Task<> task, const QString &what);

namespace detail {
// Awaits `task` and drops its result: what a detached start of a task with a result runs.
template <typename T>
QCoro::Task<> awaitDiscarding(QCoro::Task<T> task) {
    co_await std::move(task);
}
}  // namespace detail

// startDetached for a task with a result nobody reads.
template <typename T>
void startDetached(QCoro::Task<T> task, const QString &what) {
    startDetached(detail::awaitDiscarding(std::move(task)), what);
}

}  // namespace platform
