/*
 * Supplies a default share service that fails through its task, plus the lazily created
 * process-wide instance.
 */
#include "platform/desktop/share.h"

#include "platform/desktop/unavailable.h"
#include "shared/base/app_error.h"

namespace platform {

namespace {
std::unique_ptr<Share> &slot() {
    static std::unique_ptr<Share> share;
    return share;
}
}  // namespace

QCoro::Task<void> Share::shareFiles(QStringList, QString, QRect) {
    throw base::AppError::plain(notAvailableOnThisPlatform());
    co_return;
}

Share &Share::instance() {
    if (!slot()) slot() = std::make_unique<Share>();
    return *slot();
}

// Setting null makes the next instance() call create the default again.
void Share::setInstance(std::unique_ptr<Share> share) { slot() = std::move(share); }

}  // namespace platform
