#include "cloud/functions/runtime_config.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

namespace cloud {

namespace {
const QString kBlocked = QStringLiteral("maintenanceBlocked");
const QString kMessage = QStringLiteral("maintenanceMessage");
const QString kMinimum = QStringLiteral("minimumVersion");
}  // namespace

QString RuntimeConfig::filePath(const QString &dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("runtime-config.json"));
}

std::optional<RuntimeConfig> RuntimeConfig::load(const QString &dataDir, QString *error) {
    QFile file(filePath(dataDir));
    if (!file.exists()) return RuntimeConfig{};
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        if (error) *error = parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject o = document.object();
    RuntimeConfig config;
    config.maintenanceBlocked = o.value(kBlocked).toBool(false);
    config.maintenanceMessage = o.value(kMessage).toString();
    config.minimumVersion = o.value(kMinimum).toString();
    return config;
}

bool RuntimeConfig::save(const QString &dataDir, QString *error) const {
    if (!QDir().mkpath(dataDir)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(dataDir);
        return false;
    }
    QSaveFile file(filePath(dataDir));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QJsonObject o{{kBlocked, maintenanceBlocked}, {kMessage, maintenanceMessage}, {kMinimum, minimumVersion}};
    file.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool RuntimeConfig::isValidVersion(const QString &version) {
    static const QRegularExpression shape(QStringLiteral(R"(^\d{1,9}(\.\d{1,9})*([+-][0-9A-Za-z.+-]+)?$)"));
    return version.isEmpty() || shape.match(version).hasMatch();
}

}  // namespace cloud
