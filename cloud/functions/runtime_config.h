#pragma once

#include <QtCore/QString>

#include <optional>

namespace cloud {

// The backend's runtime switches for the desks: maintenance and the lowest version allowed.
// Kept in the data folder as "runtime-config.json", private to the backend (no client reads it
// but through the function "reservationRuntimeStatus"); set by "zentavo-cloud maintenance".
struct RuntimeConfig {
    bool maintenanceBlocked = false;
    QString maintenanceMessage;  // "" = the desk's own text
    QString minimumVersion;      // "" = no version required

    static QString filePath(const QString &dataDir);
    // The stored switches; the defaults when nothing was ever stored. nullopt (with a reason in
    // *error) when the file exists but cannot be read.
    static std::optional<RuntimeConfig> load(const QString &dataDir, QString *error = nullptr);
    // Written whole or not at all.
    bool save(const QString &dataDir, QString *error = nullptr) const;
    // The same, kept in a database that several servers share (for all of them).
    static std::optional<RuntimeConfig> loadShared(const QString &storeUrl, QString *error = nullptr);
    bool saveShared(const QString &storeUrl, QString *error = nullptr) const;

    // A version text the desks can compare: numbers separated by ".", optionally followed by a
    // "-" or "+" suffix ("1.4.2", "2.0.0-beta", "1.4.2+17"); "" is allowed (no requirement).
    static bool isValidVersion(const QString &version);
};

}  // namespace cloud
