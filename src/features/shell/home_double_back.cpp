/*
 * Compares each back request with the time of the last notice.
 */
#include "features/shell/home_double_back.h"

#include "platform/desktop/clock.h"

namespace shell {

HomeDoubleBack::Outcome HomeDoubleBack::onBack() {
    const QDateTime now = platform::Clock::now();
    // A gap of 2000 ms exits; 2001 ms shows the notice again and restarts the window.
    if (!m_lastBack || m_lastBack->msecsTo(now) > windowMs) {
        m_lastBack = now;
        return Outcome::ShowNotice;
    }
    return Outcome::Exit;
}

}  // namespace shell
