/*
 * Turns clock readings into strictly rising numbers that several threads can draw without a lock.
 */
#include "features/settings/services/catalog_ids.h"

#include "platform/desktop/clock.h"

#include <atomic>

namespace settings {

qint64 deviceMicrosNow() {
    static std::atomic<qint64> last{0};
    const qint64 now = platform::Clock::nowMs() * 1000;
    qint64 prev = last.load();
    qint64 us = 0;
    // A failed exchange reloads prev, so us is worked out again; prev 5000 and now 5000 give 5001.
    do {
        us = now > prev ? now : prev + 1;
    } while (!last.compare_exchange_weak(prev, us));
    return us;
}

QString deviceMicrosId(const QString &prefix) { return prefix + QString::number(deviceMicrosNow()); }

}  // namespace settings
