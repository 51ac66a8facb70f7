#pragma once

#include <QtCore/QDateTime>

#include <optional>

namespace shell {

// The home page's "press back twice to leave": the first back request, and one that comes more
// than two seconds after the one before, only shows the notice; a second one within two
// seconds (exactly two still counts) closes the application. The time comes from
// platform::Clock.
class HomeDoubleBack {
public:
    enum class Outcome { ShowNotice, Exit };
    static constexpr qint64 windowMs = 2000;
    static constexpr int noticeDurationMs = 2000;

    Outcome onBack();
    const std::optional<QDateTime> &lastBack() const { return m_lastBack; }

private:
    std::optional<QDateTime> m_lastBack;
};

}  // namespace shell
