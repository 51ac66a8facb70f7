#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace platform {

// The device's position. The desktop has no position service: every call fails with "not
// available on this platform", which callers show after their own prefix.
class Geolocation {
public:
    enum class Permission { Denied, DeniedForever, WhileInUse, Always, UnableToDetermine };
    struct Position {
        double latitude = 0;
        double longitude = 0;
    };

    virtual ~Geolocation() = default;
    // Each throws base::AppError where there is no position service.
    virtual QCoro::Task<Permission> checkPermission();
    virtual QCoro::Task<Permission> requestPermission();
    virtual QCoro::Task<Position> currentPosition();

    // One per process: the device's one position service (tests set their own).
    static Geolocation &instance();
    static void setInstance(std::unique_ptr<Geolocation> geolocation);
};

}  // namespace platform
