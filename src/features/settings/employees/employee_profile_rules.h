#pragma once

// What the employee profile and vacation screens decide apart from their widgets: the fields a
// profile Save writes, the colours it offers, and the calendar-day arithmetic of vacations.

#include "features/settings/employees/employees_repo.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <optional>

namespace settings::employees {

struct VacationRange;

// The 13 colours that the profile's colour dialog offers (ARGB).
const std::array<qint64, 13> &employeeProfilePalette();
// The profile's colour for an employee that the list does not hold.
qint64 profileDefaultColorForId(const QString &id);

// The trimmed display name, else first and last name joined and trimmed.
QString profileDisplayName(const QString &firstName, const QString &lastName, const QString &displayName);

struct ProfileSaveInput {
    QString firstName;
    QString lastName;
    QString displayName;
    QString photoUrl;
    QString sortOrderText;
    qint64 color = 0;
    bool active = true;
    bool selectedClientsOnly = false;
    bool entryExisted = true;      // the document held the employee when the screen opened
    bool loadedHadFilter = false;  // the employee had a client filter then
};

// The fields of one profile Save. Only what the screen edits: the names, "color", "isActive",
// "photoUrl", and "sortOrder" only for an entry the document lacked. The client filter is
// switched on by its "enabled" flag alone, so hashes granted elsewhere meanwhile are kept; off,
// the filter is removed when there was one.
QList<EmployeesRepo::EntryField> profileSaveFields(const ProfileSaveInput &input);

// The address an employee photo is loaded from: a relative path below the public media address,
// an address under that media address, or any "https://" address; none for anything else (the
// placeholder shows), so a stored text cannot make the desk fetch from arbitrary places.
std::optional<QString> employeePhotoAddress(const QString &photoUrl, const QString &mediaBase);

// Vacation days are calendar dates: both ends belong to the period.
QDateTime dateOnly(const QDateTime &t);
int daysInclusive(const QDateTime &from, const QDateTime &to);
bool overlaps(const VacationRange &a, const VacationRange &b);
// "05.03.2026."
QString fmt(const QDateTime &t);

}  // namespace settings::employees
