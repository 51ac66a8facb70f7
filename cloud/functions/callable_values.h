#pragma once

#include <QtCore/QVariant>

namespace cloud {

// Time values cross the callable protocol as {"__firestoreTimestampMs": <ms since the epoch>}.
class CallableValues {
public:
    static inline const QString kTimestampKey = QStringLiteral("__firestoreTimestampMs");

    // Every such map, at any depth of maps and lists, becomes a docs::Timestamp.
    static QVariant decode(const QVariant &value);
    // docs::Timestamp and QDateTime values, at any depth, become such maps.
    static QVariant encode(const QVariant &value);
};

}  // namespace cloud
