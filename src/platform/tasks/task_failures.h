#pragma once

// What becomes of a task's failure: the text a user is shown, or a line in the log when nobody
// waits for the task. A failure's text is derived here and nowhere else; the code after the
// await reads what the task came to.
//
//     auto write = repo.save(item);
//     const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
//
//     auto load = repo.load(id);
//     platform::Outcome<Item> loaded = co_await platform::outcomeOf(std::move(load));
//     if (loaded.failure) showError(*loaded.failure); else show(*loaded.value);

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace platform {

// Which text of a failure the caller takes.
enum class FailureText {
    Shown,    // base::AppError::textOf: the shown form ("Exception: <message>" for an AppError)
    Message,  // base::AppError::messageOf: the bare message
};

// The text of a failure in `form`; `fallback` when what was thrown is no std::exception.
QString errorText(std::exception_ptr error, const QString &fallback, FailureText form = FailureText::Shown);

// Awaits `task`: none when it succeeds, else its failure's text in `form`. What is no
// std::exception passes through. (A task with a result is taken too, below; its result is dropped.)
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task, FailureText form = FailureText::Shown);
// As above, for a caller that catches everything: what is no std::exception gives `fallback`.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task, FailureText form, QString fallback);

// What a task with a result came to: its value when it succeeded, else its failure's text;
// exactly one of the two is set.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::optional<QString> failure;
};

namespace detail {
// Awaits `task` and drops its result: what a task with a result runs as when only its failure
// matters.
template <typename T>
QCoro::Task<> awaitDiscarding(QCoro::Task<T> task) {
    co_await std::move(task);
}

// The text of the failure being handled (called in a catch block); what is no std::exception
// gives `fallback`, or is thrown on when there is none.
QString handledFailureText(FailureText form, const std::optional<QString> &fallback);

template <typename T>
QCoro::Task<Outcome<T>> outcomeWith(QCoro::Task<T> task, FailureText form, std::optional<QString> fallback) {
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.failure = handledFailureText(form, fallback);
    }
    co_return outcome;
}
}  // namespace detail

// Awaits `task` for its value or its failure's text in `form`. What is no std::exception passes
// through.
template <typename T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task, FailureText form = FailureText::Shown) {
    return detail::outcomeWith(std::move(task), form, std::nullopt);
}
// As above, for a caller that catches everything: what is no std::exception gives `fallback`.
template <typename T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task, FailureText form, QString fallback) {
    return detail::outcomeWith(std::move(task), form, std::optional<QString>(std::move(fallback)));
}

// failureOf for a task with a result nobody reads.
template <typename T>
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<T> task, FailureText form = FailureText::Shown) {
    return failureOf(detail::awaitDiscarding(std::move(task)), form);
}
template <typename T>
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<T> task, FailureText form, QString fallback) {
    return failureOf(detail::awaitDiscarding(std::move(task)), form, std::move(fallback));
}

// Starts `task` and lets it run on its own: nobody awaits it, so its failure is logged as
// "<what> failed: <text>" instead of vanishing with the task.
void startDetached(QCoro::Task<> task, const QString &what);

// startDetached for a task with a result nobody reads.
template <typename T>
void startDetached(QCoro::Task<T> task, const QString &what) {
    startDetached(detail::awaitDiscarding(std::move(task)), what);
}

}  // namespace platform
