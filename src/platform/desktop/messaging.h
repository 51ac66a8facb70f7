#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace platform {

// Push messaging of the device (permission, device token, token refreshes). The desktop has
// none: the default asks fail with "not available on this platform". One per process, as the
// platform's messaging client is; tests swap it.
class Messaging : public QObject {
    Q_OBJECT
public:
    virtual QCoro::Task<> requestPermission();
    virtual QCoro::Task<QString> getToken();

    static Messaging &instance();
    static void setInstance(std::unique_ptr<Messaging> messaging);

signals:
    void tokenRefreshed(const QString &token);
};

}  // namespace platform
