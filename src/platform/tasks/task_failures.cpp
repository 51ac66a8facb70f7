/*
 * Turns exceptions thrown by awaited tasks into text for the caller or into a log line. The paths
 * meet in handledFailureText(), which examines the exception being handled and therefore has to be
 * called from a catch block.
 */
#include "platform/tasks/task_failures.h"

#include "shared/base/app_error.h"

#include <QtCore/QLoggingCategory>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcTasks, "zentavo.tasks")

// A free coroutine taking its arguments by value: it owns them across its suspension.
QCoro::Task<> awaitLogged(QCoro::Task<> task, QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        const QString text = errorText(std::current_exception(), QStringLiteral("unknown error"));
        qCWarning(lcTasks).noquote() << what + QStringLiteral(" failed: ") + text;
    }
}

QCoro::Task<std::optional<QString>> failureWith(QCoro::Task<> task, FailureText form, std::optional<QString> fallback) {
    std::optional<QString> failure;
    try {
        co_await std::move(task);
    } catch (...) {
        // Without a fallback this throws again for what is no std::exception, and the exception
        // then reaches whoever awaits this coroutine.
        failure = detail::handledFailureText(form, fallback);
    }
    co_return failure;
}

}  // namespace

// Rethrows to make `error` the current exception, as handledFailureText() needs. `error` must not
// be null.
QString errorText(std::exception_ptr error, const QString &fallback, FailureText form) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return detail::handledFailureText(form, fallback);
    }
}

QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task, FailureText form) {
    return failureWith(std::move(task), form, std::nullopt);
}

QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task, FailureText form, QString fallback) {
    return failureWith(std::move(task), form, std::optional<QString>(std::move(fallback)));
}

QString detail::handledFailureText(FailureText form, const std::optional<QString> &fallback) {
    try {
        // Rethrows the current exception to sort it by type; with none being handled, this would
        // end the program.
        throw;
    } catch (const std::exception &e) {
        return form == FailureText::Message ? base::AppError::messageOf(e) : base::AppError::textOf(e);
    } catch (...) {
        if (!fallback) throw;
    }
    return *fallback;
}

void startDetached(QCoro::Task<> task, const QString &what) {
    // The returned task is dropped on purpose: the coroutine runs on, owning `task`.
    awaitLogged(std::move(task), what);
}

}  // namespace platform
