/*
 * Works out, without touching a document or a widget, what an employee's profile shows and saves:
 * colour, name, photo address, day counts and the list of field writes. In that list a blank name
 * part or photo and the active state become delete marks, so the stored entry stays sparse.
 */
#include "features/settings/employees/employee_profile_rules.h"

#include "features/settings/employees/employee_models.h"
#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

namespace settings::employees {

namespace {
const std::array<qint64, 13> kProfilePalette{0xFFEF5350, 0xFFEC407A, 0xFFAB47BC, 0xFF7E57C2, 0xFF5C6BC0,
                                             0xFF42A5F5, 0xFF29B6F6, 0xFF26C6DA, 0xFF26A69A, 0xFF66BB6A,
                                             0xFFFFCA28, 0xFFFFA726, 0xFF8D6E63};
}  // namespace

const std::array<qint64, 13> &employeeProfilePalette() { return kProfilePalette; }

qint64 profileDefaultColorForId(const QString &id) {
    // The hash is never negative, so the remainder is an index from 0 to 12: a hash of 28 picks
    // the third colour.
    return kProfilePalette[employeeIdHash31(id) % kProfilePalette.size()];
}

QString profileDisplayName(const QString &firstName, const QString &lastName, const QString &displayName) {
    const QString d = displayName.trimmed();
    if (!d.isEmpty()) return d;
    // The outer trim removes the joining blank when one name is missing: "Ana" and "" give "Ana".
    return (firstName.trimmed() + QLatin1Char(' ') + lastName.trimmed()).trimmed();
}

QList<EmployeesRepo::EntryField> profileSaveFields(const ProfileSaveInput &in) {
    const QVariant del = docs::FieldValue::deleteField();
    const auto textOrDelete = [&del](const QString &t) { return t.trimmed().isEmpty() ? del : QVariant(t.trimmed()); };
    QList<EmployeesRepo::EntryField> f;
    f.append({docs::FieldPath{QStringLiteral("displayName")},
              profileDisplayName(in.firstName, in.lastName, in.displayName)});
    f.append({docs::FieldPath{QStringLiteral("color")}, in.color});
    // An existing entry keeps its position; a new one with unreadable text gets 0.
    if (!in.entryExisted)
        f.append({docs::FieldPath{QStringLiteral("sortOrder")},
                  base::parseIntegerText(in.sortOrderText.trimmed()).value_or(0)});
    f.append({docs::FieldPath{QStringLiteral("firstName")}, textOrDelete(in.firstName)});
    f.append({docs::FieldPath{QStringLiteral("lastName")}, textOrDelete(in.lastName)});
    f.append({docs::FieldPath{QStringLiteral("photoUrl")}, textOrDelete(in.photoUrl)});
    f.append({docs::FieldPath{QStringLiteral("isActive")}, in.active ? del : QVariant(false)});
    // Switching on writes "enabled" alone and leaves the filter's other keys; switching off
    // deletes the whole filter.
    if (in.selectedClientsOnly)
        f.append({docs::FieldPath{QStringLiteral("clientBookingFilter"), QStringLiteral("enabled")}, true});
    else if (in.loadedHadFilter) f.append({docs::FieldPath{QStringLiteral("clientBookingFilter")}, del});
    return f;
}

// An https address passes as it is, a plain http one has to lie below mediaBase, and a relative
// path is joined to mediaBase: "media/" and "/a.png" give "media/a.png".
std::optional<QString> employeePhotoAddress(const QString &photoUrl, const QString &mediaBase) {
    const QString url = photoUrl.trimmed();
    if (url.isEmpty()) return std::nullopt;
    QString base = mediaBase.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (url.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        if (url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return url;
        if (!base.isEmpty() && url.startsWith(base + QLatin1Char('/')) && !url.contains(QLatin1String("..")))
            return url;
        return std::nullopt;
    }
    if (base.isEmpty() || url.contains(QLatin1String("..")) || url.contains(QLatin1String("://"))) return std::nullopt;
    return base + QLatin1Char('/') + (url.startsWith(QLatin1Char('/')) ? url.mid(1) : url);
}

QDateTime dateOnly(const QDateTime &t) { return QDateTime(t.date(), QTime(0, 0)); }

// Counts by calendar date, so the clock time does not matter: a single day gives 1, the 1st to the
// 3rd gives 3.
int daysInclusive(const QDateTime &from, const QDateTime &to) { return int(from.date().daysTo(to.date())) + 1; }

// Both end days belong to a range: days 1 to 5 and 5 to 8 overlap, 1 to 5 and 6 to 8 do not.
bool overlaps(const VacationRange &a, const VacationRange &b) {
    const QDate as = a.from.date(), ae = a.to.date(), bs = b.from.date(), be = b.to.date();
    return !(ae < bs || be < as);
}

QString fmt(const QDateTime &t) { return t.toString(QStringLiteral("dd.MM.yyyy.")); }

}  // namespace settings::employees
