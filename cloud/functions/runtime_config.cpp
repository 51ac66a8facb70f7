/*
 * Loads and saves the maintenance switches as one small JSON object, kept either in a file of the
 * data folder or in a row of the table zd_settings. Both ways of loading end in the same parser
 * and both ways of saving write the same three keys, so the two places hold the same format.
 * Nothing stored yet means default switches, while a failure to read gives nullopt, and callers
 * can tell the two apart.
 */
#include "cloud/functions/runtime_config.h"

#include "cloud/store/pg_connection.h"
#include "cloud/store/postgres_schema.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

namespace cloud {

namespace {
// Reading and writing share these key names. Changing one makes switches already stored under the
// old name read as defaults, without an error.
const QString kBlocked = QStringLiteral("maintenanceBlocked");
const QString kMessage = QStringLiteral("maintenanceMessage");
const QString kMinimum = QStringLiteral("minimumVersion");
}  // namespace

QString RuntimeConfig::filePath(const QString &dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("runtime-config.json"));
}

namespace {

const char *const kSettingName = "runtime-config";

// Declared ahead because loadShared needs it before its definition further down.
std::optional<RuntimeConfig> fromJson(const QByteArray &json, QString *error);

}  // namespace

// Opens its own connection for each call. A PgError from connecting, from the schema step or from
// the query becomes nullopt with its text in *error.
std::optional<RuntimeConfig> RuntimeConfig::loadShared(const QString &storeUrl, QString *error) {
    try {
        PgConnection connection(storeUrl);
        PostgresSchema::ensure(connection);
        const PgResult rows = connection.exec("SELECT value FROM zd_settings WHERE name = $1",
                                              {PgParam::text(QString::fromLatin1(kSettingName))});
        if (rows.rows() == 0) return RuntimeConfig{};
        return fromJson(rows.bytes(0, 0), error);
    } catch (const PgError &e) {
        if (error) *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

bool RuntimeConfig::saveShared(const QString &storeUrl, QString *error) const {
    const QJsonObject o{{kBlocked, maintenanceBlocked}, {kMessage, maintenanceMessage}, {kMinimum, minimumVersion}};
    try {
        PgConnection connection(storeUrl);
        PostgresSchema::ensure(connection);
        // The first save inserts the row and later ones replace its whole value, so there is no
        // separate update path and one name keeps one row.
        connection.exec(
            "INSERT INTO zd_settings (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value",
            {PgParam::text(QString::fromLatin1(kSettingName)),
             PgParam::text(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)))});
        return true;
    } catch (const PgError &e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

std::optional<RuntimeConfig> RuntimeConfig::load(const QString &dataDir, QString *error) {
    QFile file(filePath(dataDir));
    if (!file.exists()) return RuntimeConfig{};
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    return fromJson(file.readAll(), error);
}

namespace {

std::optional<RuntimeConfig> fromJson(const QByteArray &json, QString *error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        if (error) *error = parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject o = document.object();
    RuntimeConfig config;
    // A missing key or a value of the wrong type falls back without failing the load: the text
    // "true" for the blocked switch reads as false, and a number for the message reads as "".
    config.maintenanceBlocked = o.value(kBlocked).toBool(false);
    config.maintenanceMessage = o.value(kMessage).toString();
    config.minimumVersion = o.value(kMinimum).toString();
    return config;
}

}  // namespace

bool RuntimeConfig::save(const QString &dataDir, QString *error) const {
    if (!QDir().mkpath(dataDir)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(dataDir);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // the previous file intact. A failed write also makes commit return false, which is why the
    // write itself is not checked.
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
    // "1.4.2+17" passes as the numbers 1, 4, 2 and the suffix "+17"; "1." and "v1" do not. With at
    // most nine digits, each number stays below 2^31.
    static const QRegularExpression shape(QStringLiteral(R"(^\d{1,9}(\.\d{1,9})*([+-][0-9A-Za-z.+-]+)?$)"));
    return version.isEmpty() || shape.match(version).hasMatch();
}

}  // namespace cloud
