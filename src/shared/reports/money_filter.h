#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace reporting {

// Which reservations count in the report money (overview, payroll) and which the reservation
// details cover. The desk stores and sends it as the "moneyFilter" map; the report function reads
// the same map. Both sides use this one format.
struct MoneyFilter {
    bool done = false;
    bool noShow = false;
    QSet<QString> cancelledReasons;     // of reasonKeys()
    QSet<QString> excludedEmployeeIds;  // reservation details only

    // The six cancellation reason keys in their fixed order.
    static const QStringList &reasonKeys();

    bool hasSelection() const { return done || noShow || !cancelledReasons.isEmpty(); }
    bool countsReason(const QString &reasonKey) const { return cancelledReasons.contains(reasonKey); }

    // {"version": 1, "done", "noShow", "cancelledReasons" (fixed order, known keys only),
    //  "excludedEmployeeIds" (sorted by code units)}.
    QVariantMap toMap() const;
    // The same map as compact JSON text with its keys in the order above (the stored form).
    QString toJsonText() const;

    // The forgiving reading of a stored map: only boolean true sets a flag, unknown reasons are
    // dropped, ids trimmed and empty ones dropped; "version" is not read.
    static MoneyFilter fromStoredMap(const QVariantMap &map);
    // The strict reading of a request argument: a map with "version" 1, boolean flags, a list
    // of known reason keys and a list of texts; none when anything else arrives.
    static std::optional<MoneyFilter> fromRequest(const QVariant &value);

    bool operator==(const MoneyFilter &) const = default;
};

}  // namespace reporting
