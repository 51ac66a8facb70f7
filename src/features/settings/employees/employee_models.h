#pragma once

// The employees list document ("employees/list" below the business) as the settings screens
// edit it: one entry per employee under "emps", keyed by the employee id. The values here are
// immutable; screens build new ones and hand their sparse maps to EmployeesRepo, which writes
// single field paths so that what other writers keep in an entry (availability, closed days)
// survives.
//
// The reader is strict where a key has a declared kind ("emps", "serviceOverrides", "vacations",
// "from", "to", "price", "position", "preference", "extraDurationMin", "extraPrice"): a value of
// another kind fails the whole read, so that no editor writes back an entry it misread.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <array>
#include <optional>

namespace settings::employees {

struct ServiceSegmentPermission {
    bool canReceive = true;
    bool canHandOff = true;
    int preference = 5;  // 1..10

    static ServiceSegmentPermission fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    friend bool operator==(const ServiceSegmentPermission &, const ServiceSegmentPermission &) = default;
};

struct ServiceQuestionAnswerOverride {
    std::optional<qint64> extraDurationMin;
    std::optional<double> extraPrice;

    QVariantMap toMap() const;
    friend bool operator==(const ServiceQuestionAnswerOverride &, const ServiceQuestionAnswerOverride &) = default;
};

struct ServiceOverride {
    bool enabled = false;
    std::optional<qint64> durationMin;
    std::optional<double> price;
    std::optional<qint64> position;
    QMap<QString, ServiceSegmentPermission> segmentPermissions;
    QMap<QString, QStringList> allowedAnswerIdsByQuestion;
    QMap<QString, ServiceQuestionAnswerOverride> answerOverrides;

    // A service the employee does not perform.
    static const ServiceOverride &disabled();
    static ServiceOverride fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    friend bool operator==(const ServiceOverride &, const ServiceOverride &) = default;
};

// Changes to an employee's service overrides by service id: an override replaces that service's
// entry, none removes it.
using ServiceOverrideChanges = QMap<QString, std::optional<ServiceOverride>>;

struct VacationRange {
    QDateTime from;  // local time
    QDateTime to;
    QString note;

    static VacationRange fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    friend bool operator==(const VacationRange &, const VacationRange &) = default;
};

struct Employee {
    QString id;
    QString firstName;
    QString lastName;
    QString displayName;
    QString photoUrl;
    qint64 color = 0;
    bool isActive = true;
    qint64 sortOrder = 0;
    QMap<QString, ServiceOverride> serviceOverrides;
    QList<VacationRange> vacations;
    std::optional<QSet<QString>> allowedClientUidHashes;  // none: no client filter

    // First and last name joined by one blank, untrimmed.
    QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }

    static Employee fromMap(const QString &id, const QVariantMap &map);
    // The sparse entry, as a new employee is stored.
    QVariantMap toMap() const;
    friend bool operator==(const Employee &, const Employee &) = default;
};

// The entries of the document's data (empty for a missing document), by sortOrder; equal
// positions keep the stored map's order. Fails with AppError on a value of the wrong kind.
QList<Employee> parseEmployeesFromDoc(const QVariantMap &data);

// The 24 calendar colours of employees (ARGB).
const std::array<qint64, 24> &employeeColorPalette();

// h = (h * 31 + unit) mod 2^31 over the id's UTF-16 units: the hash that picks a new
// employee's colour (from the 24-colour palette on the list, from the profile's own 13).
qint64 employeeIdHash31(const QString &id);

namespace detail {
qint64 parseColor(const QVariant &value, const QString &id);
// The palette colour of the 30-bit one-at-a-time hash of the id.
qint64 colorFromEmployeeId(const QString &id);
quint32 oneAtATimeHash30(const QString &id);
}  // namespace detail

}  // namespace settings::employees
