/*
 * Takes the time from a replaceable function, or from the system clock when none is set; nowMs()
 * goes through now() and follows the same override.
 */
#include "platform/desktop/clock.h"

namespace platform {

namespace {
std::function<QDateTime()> &override_() {
    static std::function<QDateTime()> f;
    return f;
}
}  // namespace

QDateTime Clock::now() { return override_() ? override_()() : QDateTime::currentDateTime(); }

qint64 Clock::nowMs() { return now().toMSecsSinceEpoch(); }

void Clock::setNowForTesting(std::function<QDateTime()> now) { override_() = std::move(now); }

}  // namespace platform
