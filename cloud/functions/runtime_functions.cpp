/*
 * Registers and answers the one call that tells a client whether maintenance is on, with which
 * message, and which minimum version applies. The handler loads the configuration anew on each
 * call, so a saved change shows in the next answer without a restart.
 */
#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/runtime_config.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"

#include <QtCore/QDebug>

namespace cloud {

namespace {

// Asked by every desk at start, on resume and on retry, also before anybody signs in: it
// answers the maintenance switches and nothing else.
QVariant reservationRuntimeStatus(const FunctionCall &call) {
    QString error;
    // A store URL selects the shared configuration, and the data folder is then not consulted at
    // all.
    const std::optional<RuntimeConfig> config = call.context->storeUrl.isEmpty()
                                                    ? RuntimeConfig::load(call.context->dataDir, &error)
                                                    : RuntimeConfig::loadShared(call.context->storeUrl, &error);
    // The detailed reason goes to the log only; the caller gets a general "internal" error.
    if (!config) {
        qWarning().noquote() << "runtime configuration unreadable:" << error;
        throw docs::DocsError(QStringLiteral("internal"),
                              QStringLiteral("Postavke održavanja na serveru nisu čitljive."));
    }
    const QString minimum = config->minimumVersion.trimmed();
    // No required version is answered as null, also when only spaces were stored, while an empty
    // message stays "".
    return QVariantMap{
        {QStringLiteral("maintenanceBlocked"), config->maintenanceBlocked},
        {QStringLiteral("maintenanceMessage"), config->maintenanceMessage.trimmed()},
        {QStringLiteral("minimumVersion"), minimum.isEmpty() ? docs::nullValue() : QVariant(minimum)},
    };
}

}  // namespace

void registerRuntimeFunctions(FunctionRegistry &registry) {
    registry.add(QStringLiteral("reservationRuntimeStatus"), reservationRuntimeStatus, FunctionAccess::Public,
                 FunctionEffect::ReadsOnly);
}

}  // namespace cloud
