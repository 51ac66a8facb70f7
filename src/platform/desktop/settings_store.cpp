/*
 * Keeps typed settings in an INI file and provides the process-wide store. Setters write a kind
 * prefix followed by the value, and a getter returns nullopt unless it finds its own prefix, so a
 * missing key and a key of another kind look the same to it. Keys pass through storedKey() on
 * every access. The first instance() call opens the default folder through useFolder() unless a
 * store was set before.
 */
#include "platform/desktop/settings_store.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace platform {

namespace {

// Each value is stored with its kind so that a text "1" never reads as a number.
const QString kBoolPrefix = QStringLiteral("b:");
// All four prefixes are two characters long, which the mid(2) in the getters relies on.
const QString kIntPrefix = QStringLiteral("i:");
const QString kTextPrefix = QStringLiteral("s:");
// A list of texts as a JSON array, so that any character (commas included) survives.
const QString kListPrefix = QStringLiteral("l:");

std::unique_ptr<SettingsStore> &slot() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

QString defaultFolder() {
    const QString env = qEnvironmentVariable("ZENTAVO_SETTINGS_DIR");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

// INI keys treat "/" as a group separator and some characters specially; keep the key verbatim.
QString storedKey(const QString &key) {
    // For example, "a/b" becomes "values/a%2Fb", one entry in the group "values". Changing this
    // encoding would make existing entries unreachable.
    return QStringLiteral("values/") + QString::fromLatin1(key.toUtf8().toPercentEncoding());
}

}  // namespace

SettingsStore &SettingsStore::instance() {
    if (!slot()) useFolder(defaultFolder());
    return *slot();
}

// The replaced store is destroyed here, which syncs a file store; references to it become invalid.
void SettingsStore::setInstance(std::unique_ptr<SettingsStore> store) { slot() = std::move(store); }

void SettingsStore::useFolder(const QString &folder) {
    // Creates missing parent folders too, since the INI file needs an existing folder to be
    // written into.
    QDir().mkpath(folder);
    setInstance(std::make_unique<FileSettingsStore>(QDir(folder).filePath(QStringLiteral("settings.ini"))));
}

FileSettingsStore::FileSettingsStore(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

FileSettingsStore::~FileSettingsStore() { m_settings->sync(); }

QString FileSettingsStore::filePath() const { return m_settings->fileName(); }

// True for a value of whichever kind, so a typed getter may still return nullopt for the same key.
bool FileSettingsStore::contains(const QString &key) const { return m_settings->contains(storedKey(key)); }

std::optional<bool> FileSettingsStore::getBool(const QString &key) const {
    const QString raw = m_settings->value(storedKey(key)).toString();
    if (!raw.startsWith(kBoolPrefix)) return std::nullopt;
    // After the prefix, anything but "true" reads as false.
    return raw.mid(2) == QLatin1String("true");
}

std::optional<qint64> FileSettingsStore::getInt(const QString &key) const {
    const QString raw = m_settings->value(storedKey(key)).toString();
    if (!raw.startsWith(kIntPrefix)) return std::nullopt;
    bool ok = false;
    const qint64 v = raw.mid(2).toLongLong(&ok);
    // Text that is not a number or does not fit 64 bits gives nullopt and not 0.
    if (!ok) return std::nullopt;
    return v;
}

std::optional<QString> FileSettingsStore::getString(const QString &key) const {
    const QVariant raw = m_settings->value(storedKey(key));
    if (!raw.isValid()) return std::nullopt;
    const QString text = raw.toString();
    if (!text.startsWith(kTextPrefix)) return std::nullopt;
    // A stored empty text is just "s:" and comes back as an empty string, distinct from nullopt
    // for a missing key.
    return text.mid(2);
}

std::optional<QStringList> FileSettingsStore::getStringList(const QString &key) const {
    const QString raw = m_settings->value(storedKey(key)).toString();
    if (!raw.startsWith(kListPrefix)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(raw.mid(2).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue &v : doc.array()) {
        // One element that is not a string rejects the whole list, so callers never get a partial
        // one.
        if (!v.isString()) return std::nullopt;
        out.append(v.toString());
    }
    return out;
}

void FileSettingsStore::setStringList(const QString &key, const QStringList &value) {
    const QJsonDocument doc(QJsonArray::fromStringList(value));
    m_settings->setValue(storedKey(key), kListPrefix + QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
}

void FileSettingsStore::setBool(const QString &key, bool value) {
    // Overwrites whatever was under the key, including a value of another kind.
    m_settings->setValue(storedKey(key), kBoolPrefix + (value ? QStringLiteral("true") : QStringLiteral("false")));
}

void FileSettingsStore::setInt(const QString &key, qint64 value) {
    m_settings->setValue(storedKey(key), kIntPrefix + QString::number(value));
}

void FileSettingsStore::setString(const QString &key, const QString &value) {
    m_settings->setValue(storedKey(key), kTextPrefix + value);
}

void FileSettingsStore::remove(const QString &key) { m_settings->remove(storedKey(key)); }

void FileSettingsStore::sync() { m_settings->sync(); }

}  // namespace platform
