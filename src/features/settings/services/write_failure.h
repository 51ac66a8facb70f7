#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace settings::detail {

// Runs a sheet's write and hands back the user's text of its failure, none when it went through.
QCoro::Task<std::optional<QString>> failureOf(std::function<QCoro::Task<>()> write);

}  // namespace settings::detail
