#pragma once

#include <QtCore/QRect>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace platform {

// The system's share sheet for files. The desktop has none: sharing fails with "not available
// on this platform" (callers save files through a save dialog instead).
class Share {
public:
    virtual ~Share() = default;
    // Throws base::AppError where sharing is not available.
    virtual QCoro::Task<void> shareFiles(QStringList paths, QString title, QRect anchor);

    // One per process: the system's one share sheet (tests set their own).
    static Share &instance();
    static void setInstance(std::unique_ptr<Share> share);
};

}  // namespace platform
