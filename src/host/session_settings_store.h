#pragma once

#include "platform/desktop/settings_store.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <memory>

namespace host {

// The settings of this run: a few keys answered from memory (the embedded backend's address,
// which changes at every start, or an address given on the command line) over the stored
// settings, which keep everything else. Writes always go to the stored settings; a key written
// during the run is no longer answered from memory.
class SessionSettingsStore : public platform::SettingsStore {
public:
    SessionSettingsStore(std::unique_ptr<platform::SettingsStore> stored, QHash<QString, QVariant> overrides);

    // Puts a SessionSettingsStore with `overrides` over the process-wide store.
    static void install(QHash<QString, QVariant> overrides);

    bool contains(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    void setBool(const QString &key, bool value) override;
    void setInt(const QString &key, qint64 value) override;
    void setString(const QString &key, const QString &value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void remove(const QString &key) override;
    void sync() override { m_stored->sync(); }

private:
    std::unique_ptr<platform::SettingsStore> m_stored;
    QHash<QString, QVariant> m_overrides;
};

}  // namespace host
