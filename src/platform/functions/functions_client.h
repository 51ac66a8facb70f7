#pragma once

#include "platform/functions/functions_error.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace platform {

// The platform's functions client: calls a named server function of one region with a map and
// answers with the function's data value. Every failure, a lost connection included, is a
// FunctionsError; only a failure of the ID-token source passes through as it is.
class FunctionsClient {
public:
    static inline const QString kDefaultRegion = QStringLiteral("europe-west3");

    explicit FunctionsClient(QString region = kDefaultRegion);
    const QString &region() const { return m_region; }

    // The function's "result" as decoded JSON (a map, list, text, number, bool or null).
    QCoro::Task<QVariant> call(QString name, QVariantMap data) const;

private:
    QString m_region;
};

}  // namespace platform
