#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace platform {

// The device's local key-value settings. Values keep their kind: a key written as text reads
// back as text only. Writes are kept at once (and flushed to disk soon after).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual bool contains(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void setInt(const QString &key, qint64 value) = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setStringList(const QString &key, const QStringList &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual void sync() = 0;

    // One per process, as the settings file it writes is one per user and program (the app
    // context hands this same store out). By default a file "settings.ini" in the user's config folder
    // (or in the folder given by the environment variable ZENTAVO_SETTINGS_DIR).
    static SettingsStore &instance();
    // Replaces the process-wide store (tests use a temporary folder).
    static void setInstance(std::unique_ptr<SettingsStore> store);
    // Uses "settings.ini" in `folder` from now on.
    static void useFolder(const QString &folder);
};

// SettingsStore over an INI file.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(const QString &filePath);
    ~FileSettingsStore() override;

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
    void sync() override;

    QString filePath() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace platform
