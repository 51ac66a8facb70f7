/*
 * Supplies the default messaging client, whose two requests fail through their tasks, and keeps
 * one lazily created instance per process.
 */
#include "platform/desktop/messaging.h"

#include "platform/desktop/unavailable.h"
#include "shared/base/app_error.h"

namespace platform {

namespace {
std::unique_ptr<Messaging> &slot() {
    static std::unique_ptr<Messaging> instance;
    return instance;
}
}  // namespace

QCoro::Task<> Messaging::requestPermission() {
    throw base::AppError::plain(notAvailableOnThisPlatform());
    co_return;
}

QCoro::Task<QString> Messaging::getToken() {
    throw base::AppError::plain(notAvailableOnThisPlatform());
    co_return QString();
}

Messaging &Messaging::instance() {
    if (!slot()) slot() = std::make_unique<Messaging>();
    return *slot();
}

// The old object is deleted along with its signal connections, so listeners must connect again to
// the new one.
void Messaging::setInstance(std::unique_ptr<Messaging> messaging) { slot() = std::move(messaging); }

}  // namespace platform
