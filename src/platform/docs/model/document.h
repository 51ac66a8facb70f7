#pragma once

#include "platform/docs/model/value.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace docs {

// A stored document: its path below the database root ("business_x/b1/employees/list"), its
// fields and the store's times.
struct Document {
    QString path;
    QVariantMap fields;
    Timestamp createTime;
    Timestamp updateTime;

    QString id() const { return path.section(QLatin1Char('/'), -1); }
    friend bool operator==(const Document &, const Document &) = default;
};

}  // namespace docs
