#include "features/settings/services/write_failure.h"

#include "shared/base/app_error.h"

namespace settings::detail {

QCoro::Task<std::optional<QString>> failureOf(std::function<QCoro::Task<>()> write) {
    std::optional<QString> failure;
    try {
        auto running = write();
        co_await std::move(running);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    co_return std::optional<QString>(failure);
}

}  // namespace settings::detail
