#pragma once

#include "shared/base/app_error.h"
#include "support/await_task.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace stafftest {

// Runs the task to its end: the bare message of its failure, "" when it succeeded.
template <class T>
QString failureOf(QCoro::Task<T> task) {
    try {
        testsupport::await(std::move(task));
    } catch (const std::exception &e) {
        return base::AppError::messageOf(e);
    }
    return QString();
}

}  // namespace stafftest
