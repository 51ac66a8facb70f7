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

}  // namespace

QString errorText(std::exception_ptr error, const QString &fallback) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return base::AppError::textOf(e);
    } catch (...) {
    }
    return fallback;
}

QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task) {
    std::optional<QString> failure;
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    co_return failure;
}

void startDetached(QCoro::Task<> task, const QString &what) {
    // The returned task is dropped on purpose: the coroutine runs on, owning `task`.
    awaitLogged(std::move(task), what);
}

}  // namespace platform
