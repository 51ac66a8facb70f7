#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace app {

// What the server said about this build at one check: whether the owner application is under
// maintenance and which version it must at least have.
struct OwnerRuntimeDecision {
    bool maintenanceBlocked = false;
    QString maintenanceMessage;             // trimmed; "" when the server sent none
    std::optional<QString> minimumVersion;  // trimmed, never empty
    QString currentVersion;                 // this build's version, trimmed

    // True when a minimum version is set and this build's version compares below it.
    bool updateRequired() const;
    // The gate blocks for either reason.
    bool blocks() const { return maintenanceBlocked || updateRequired(); }

    // -1, 0 or 1. Missing parts count 0, so "1.4" equals "1.4.0"; build metadata after "+" and
    // pre-release tags after "-" are ignored ("1.4.0+12" equals "1.4.0+13").
    static int compareVersions(const QString &a, const QString &b);
    // The numeric parts of a version: cut at the first "+", then at the first "-", split at "."; a
    // piece that is not a whole number counts 0 ("beta.2" gives 0, 2; "" gives 0).
    static QList<qint64> parts(const QString &version);
};

}  // namespace app
