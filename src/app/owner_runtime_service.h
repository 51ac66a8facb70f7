#pragma once

#include "app/owner_runtime_decision.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

// Asks the server whether the owner application may run: the function "reservationRuntimeStatus"
// answers the maintenance switch and the lowest version allowed.
class OwnerRuntimeService {
public:
    static inline const QString kFunctionName = QStringLiteral("reservationRuntimeStatus");

    // One call with this build's version and build number. Failures of the call pass through.
    static QCoro::Task<OwnerRuntimeDecision> load();
    // The decision of a server answer for a build of `currentVersion`.
    static OwnerRuntimeDecision decisionFrom(const QVariantMap &answer, const QString &currentVersion);

    // The value's text form, trimmed; none for null, absent and blank values.
    static std::optional<QString> text(const QVariant &value);
};

}  // namespace app
