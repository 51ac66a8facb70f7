#pragma once

#include <QtCore/QByteArray>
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
    // encode(value) written as compact JSON, as QJsonDocument writes it (numbers, escapes, a
    // non-finite number as null), in one pass and without a JSON tree: a report's answer of
    // megabytes costs what its bytes cost.
    static void appendJson(QByteArray &out, const QVariant &value);
};

}  // namespace cloud
