/*
 * Layers values held in memory for this run over a settings file. Reads look in the overrides
 * first and fall through to the stored settings when the key is not there; writes and removals
 * drop the override and then go to the stored settings. install builds the pair and makes it the
 * process-wide store, so later reads through SettingsStore::instance() see the overrides.
 */
#include "host/session_settings_store.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

namespace host {

namespace {

// The file the process-wide store uses (as SettingsStore::instance() picks it).
QString storedSettingsPath() {
    // Asking the current store for its path keeps the new store on the same file. When the current
    // store is of another kind, the path is worked out from the environment variable or the
    // standard configuration folder.
    if (auto *file = dynamic_cast<platform::FileSettingsStore *>(&platform::SettingsStore::instance()))
        return file->filePath();
    const QString folder = qEnvironmentVariableIsEmpty("ZENTAVO_SETTINGS_DIR")
                               ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                               : qEnvironmentVariable("ZENTAVO_SETTINGS_DIR");
    return QDir(folder).filePath(QStringLiteral("settings.ini"));
}

}  // namespace

SessionSettingsStore::SessionSettingsStore(std::unique_ptr<platform::SettingsStore> stored,
                                           QHash<QString, QVariant> overrides)
    : m_stored(std::move(stored)), m_overrides(std::move(overrides)) {}

void SessionSettingsStore::install(QHash<QString, QVariant> overrides) {
    // The path is read before setInstance replaces the store it is taken from.
    auto stored = std::make_unique<platform::FileSettingsStore>(storedSettingsPath());
    platform::SettingsStore::setInstance(
        std::make_unique<SessionSettingsStore>(std::move(stored), std::move(overrides)));
}

bool SessionSettingsStore::contains(const QString &key) const {
    return m_overrides.contains(key) || m_stored->contains(key);
}

std::optional<bool> SessionSettingsStore::getBool(const QString &key) const {
    // An override hides the stored value even when its type does not match: with a bool stored
    // under a key, getString returns nothing for it, neither "true" nor the value in the file. The
    // other getters follow the same rule.
    if (auto it = m_overrides.constFind(key); it != m_overrides.cend())
        return it->typeId() == QMetaType::Bool ? std::optional<bool>(it->toBool()) : std::nullopt;
    return m_stored->getBool(key);
}

std::optional<qint64> SessionSettingsStore::getInt(const QString &key) const {
    // Only a 64-bit integer matches: an override inserted as a plain int would read as absent
    // here, so callers have to insert a qint64.
    if (auto it = m_overrides.constFind(key); it != m_overrides.cend())
        return it->typeId() == QMetaType::LongLong ? std::optional<qint64>(it->toLongLong()) : std::nullopt;
    return m_stored->getInt(key);
}

std::optional<QString> SessionSettingsStore::getString(const QString &key) const {
    if (auto it = m_overrides.constFind(key); it != m_overrides.cend())
        return it->typeId() == QMetaType::QString ? std::optional<QString>(it->toString()) : std::nullopt;
    return m_stored->getString(key);
}

std::optional<QStringList> SessionSettingsStore::getStringList(const QString &key) const {
    if (auto it = m_overrides.constFind(key); it != m_overrides.cend())
        return it->typeId() == QMetaType::QStringList ? std::optional<QStringList>(it->toStringList()) : std::nullopt;
    return m_stored->getStringList(key);
}

void SessionSettingsStore::setBool(const QString &key, bool value) {
    // Without this the old override would keep hiding the value just written.
    m_overrides.remove(key);
    m_stored->setBool(key, value);
}

void SessionSettingsStore::setInt(const QString &key, qint64 value) {
    m_overrides.remove(key);
    m_stored->setInt(key, value);
}

void SessionSettingsStore::setString(const QString &key, const QString &value) {
    m_overrides.remove(key);
    m_stored->setString(key, value);
}

void SessionSettingsStore::setStringList(const QString &key, const QStringList &value) {
    m_overrides.remove(key);
    m_stored->setStringList(key, value);
}

void SessionSettingsStore::remove(const QString &key) {
    // Both layers lose the key; removing it from the stored settings alone would leave the
    // override answering.
    m_overrides.remove(key);
    m_stored->remove(key);
}

}  // namespace host
