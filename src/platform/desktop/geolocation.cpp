/*
 * Supplies the default position service, whose requests all fail, and holds the replaceable
 * process-wide instance. The instance is created on first use.
 */
#include "platform/desktop/geolocation.h"

#include "platform/desktop/unavailable.h"
#include "shared/base/app_error.h"

namespace platform {

namespace {
std::unique_ptr<Geolocation> &slot() {
    static std::unique_ptr<Geolocation> geolocation;
    return geolocation;
}
}  // namespace

QCoro::Task<Geolocation::Permission> Geolocation::checkPermission() {
    // The co_return below makes this a coroutine, so the exception is kept in the task and reaches
    // the caller on co_await, not at the call itself.
    throw base::AppError::plain(notAvailableOnThisPlatform());
    co_return Permission::UnableToDetermine;
}

QCoro::Task<Geolocation::Permission> Geolocation::requestPermission() {
    throw base::AppError::plain(notAvailableOnThisPlatform());
    co_return Permission::UnableToDetermine;
}

QCoro::Task<Geolocation::Position> Geolocation::currentPosition() {
    throw base::AppError::plain(notAvailableOnThisPlatform());
    co_return Position{};
}

Geolocation &Geolocation::instance() {
    if (!slot()) slot() = std::make_unique<Geolocation>();
    return *slot();
}

// Destroys the previous instance, so references obtained earlier from instance() dangle.
void Geolocation::setInstance(std::unique_ptr<Geolocation> geolocation) { slot() = std::move(geolocation); }

}  // namespace platform
