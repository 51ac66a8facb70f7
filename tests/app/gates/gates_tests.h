#pragma once

#include "app/windows_update_exception.h"
#include "shared/base/app_error.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The gate tests share one executable: each class registers itself and the main runs them all.
namespace gatestest {

using Factory = std::function<QObject *()>;
std::vector<Factory> &registry();

struct Register {
    explicit Register(Factory f) { registry().push_back(std::move(f)); }
};

// How a task ended, for tests that wait for it with testsupport::waitFor.
struct Outcome {
    bool done = false;
    std::optional<QString> updateError;  // a WindowsUpdateException's message
    std::optional<QString> otherError;   // any other failure's text
    bool failed() const { return updateError || otherError; }
};

inline QCoro::Task<void> runCatching(QCoro::Task<void> task, std::shared_ptr<Outcome> out) {
    try {
        co_await std::move(task);
    } catch (const app::WindowsUpdateException &e) {
        out->updateError = e.message();
    } catch (const std::exception &e) {
        out->otherError = base::AppError::textOf(e);
    }
    out->done = true;
}

inline std::shared_ptr<Outcome> start(QCoro::Task<void> &&task) {
    auto out = std::make_shared<Outcome>();
    runCatching(std::move(task), out);
    return out;
}

}  // namespace gatestest

#define ZD_REGISTER_GATES_TEST(Class) \
    static const gatestest::Register zdRegister##Class([]() -> QObject * { return new Class; });
