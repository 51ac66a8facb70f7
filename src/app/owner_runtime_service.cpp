/*
 * Asks the server function about this build and turns its answer into a decision. load() sends the
 * version and build number and hands the answer, with that same version, to decisionFrom(), which
 * reads the texts through text() so that missing fields never block.
 */
#include "app/owner_runtime_service.h"

#include "app/package_info.h"
#include "core/firebase/callable_fallback.h"
#include "shared/base/value_readers.h"

namespace app {

std::optional<QString> OwnerRuntimeService::text(const QVariant &value) {
    if (base::isNone(value)) return std::nullopt;
    const QString text = base::textForm(value).trimmed();
    // A blank minimum version counts as not set, so updateRequired() has nothing to compare with.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

OwnerRuntimeDecision OwnerRuntimeService::decisionFrom(const QVariantMap &answer, const QString &currentVersion) {
    OwnerRuntimeDecision decision;
    // Only the boolean true blocks: a text "true" is somebody's typing mistake, not a decision.
    const QVariant blocked = answer.value(QStringLiteral("maintenanceBlocked"));
    decision.maintenanceBlocked = base::isBool(blocked) && blocked.toBool();
    decision.maintenanceMessage = text(answer.value(QStringLiteral("maintenanceMessage"))).value_or(QString());
    decision.minimumVersion = text(answer.value(QStringLiteral("minimumVersion")));
    decision.currentVersion = currentVersion.trimmed();
    return decision;
}

// A failed call leaves through the co_await as an exception; no decision is made up for it.
QCoro::Task<OwnerRuntimeDecision> OwnerRuntimeService::load() {
    const PackageInfo package = PackageInfo::current();
    const QVariantMap args{
        {QStringLiteral("app"), QStringLiteral("owner")},
        {QStringLiteral("platform"), QStringLiteral("windows")},
        {QStringLiteral("version"), package.version},
        {QStringLiteral("buildNumber"), package.buildNumber},
    };
    const QVariantMap answer = co_await core::CallableFallback::call(kFunctionName, args);
    co_return decisionFrom(answer, package.version);
}

}  // namespace app
